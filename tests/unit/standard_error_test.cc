#include <gtest/gtest.h>

#include <string>

#include "runtime/standard_error/printable.h"
#include "runtime/standard_error/shell_word.h"

namespace velko {
namespace {

// Every byte a terminal would act on, or show as another character, stands as \xHH; what it
// shows as itself is left alone, whole UTF-8 characters included where the locale is UTF-8.
TEST(PrintableName, EscapesWhatATerminalWouldActOnOrNotShowAsItself) {
  struct Row {
    std::string name;
    bool utf8;
    std::string shown;
  } const rows[] = {
      // C0 controls and DEL, in every locale.
      {"dsz\x01log", true, "dsz\\x01log"},
      {"a\x1b[2Jb", false, "a\\x1B[2Jb"},
      {"log\x7f.1", true, "log\\x7F.1"},
      {"log\x7f.1", false, "log\\x7F.1"},
      // C1 controls: raw, and as UTF-8 (U+009B, which xterm takes for CSI).
      {"a\x9b"
       "2Jb",
       true, "a\\x9B2Jb"},
      {"a\xc2\x9b"
       "2Jb",
       true, "a\\xC2\\x9B2Jb"},
      {"a\xc2\x85z", true, "a\\xC2\\x85z"},
      // Whole UTF-8 characters are shown; U+00A0 is the first after the C1 controls.
      {"transf\xc3\xa9rs.log", true, "transf\xc3\xa9rs.log"},
      {"\xc2\xa0\xe2\x82\xac\xf0\x9f\x98\x80", true, "\xc2\xa0\xe2\x82\xac\xf0\x9f\x98\x80"},
      // Bytes that are no UTF-8: Latin-1, a lone continuation byte, a cut character, an
      // overlong form, a surrogate, a code point above U+10FFFF.
      {"transf\xe9rs.log", true, "transf\\xE9rs.log"},
      {"a\x80z", true, "a\\x80z"},
      {"a\xe2\x82", true, "a\\xE2\\x82"},
      {"\xc0\xaf", true, "\\xC0\\xAF"},
      {"\xed\xa0\x80", true, "\\xED\\xA0\\x80"},
      {"\xf4\x90\x80\x80", true, "\\xF4\\x90\\x80\\x80"},
      // In a locale that is not UTF-8, every byte above 127.
      {"transf\xc3\xa9rs.log", false, "transf\\xC3\\xA9rs.log"},
      {"transf\xe9rs.log", false, "transf\\xE9rs.log"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.shown);
    EXPECT_EQ(printable_name(row.name, row.utf8), row.shown);
  }
}

// A word comes back from bash as the very bytes it was made of; the test of the pasted hints
// runs such words through bash itself.
TEST(ShellWord, QuotesOnlyWhatBashWouldReadOtherwise) {
  struct Row {
    std::string text;
    bool utf8;
    std::string word;
  } const rows[] = {
      {"logs/DSZLOG.1", true, "logs/DSZLOG.1"},
      {"--x=1,@%+:", true, "--x=1,@%+:"},
      {"", true, "''"},
      {"my log.1", true, "'my log.1'"},
      {"it's", true, "'it'\\''s'"},
      {"a\\b", true, "'a\\b'"},
      {"transf\xc3\xa9rs.log", true, "'transf\xc3\xa9rs.log'"},
      // A byte that stands escaped on standard error stands so in the word too, in $'...',
      // where a quote and a backslash are escaped as well.
      {"transf\xe9rs.log", true, "$'transf\\xE9rs.log'"},
      {"transf\xc3\xa9rs.log", false, "$'transf\\xC3\\xA9rs.log'"},
      {"it's\x01\\", true, "$'it\\'s\\x01\\\\'"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.word);
    EXPECT_EQ(shell_word(row.text, row.utf8), row.word);
  }
}

}  // namespace
}  // namespace velko
