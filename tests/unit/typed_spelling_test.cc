#include "runtime/files/typed_spelling.h"

#include <gtest/gtest.h>

namespace velko {
namespace {

struct Spelling {
  const char* name;  // as the program opens it
  const char* command_line;
  const char* typed;
};

const Spelling kSpellings[] = {
    {"DSZLOG.1", "dszlog.1", "dszlog.1"},
    {"DSZLOG.1U", "DszLog.1", "DszLog.1U"},
    {"LOGS/TRANSFERS/DSZ.1D", "logs/transfers/dsz.1", "logs/transfers/dsz.1D"},
    {"MY LOG.1 U", "my log.1 ", "my log.1 U"},
    {"LOG.1", "   log.1", "log.1"},     // the blanks the program skips
    {"\tLOG.1", "\tlog.1", "\tlog.1"},  // a tab it keeps
    {"LOG.1", "log.2", "log.1"},        // as far as the two agree
    {"OTHER.1", "log.1", "OTHER.1"},
    {"LOG.1", "", "LOG.1"},
    {"", "log.1", ""},
};

TEST(TypedSpelling, TheLettersOfTheCommandLineKeepTheirCase) {
  for (const Spelling& s : kSpellings) {
    EXPECT_EQ(typed_spelling(s.name, s.command_line), s.typed)
        << s.name << " from " << s.command_line;
  }
}

// The typed spelling ends at the first byte where the name and the command line part: bytes
// that agree again after it are not the user's spelling of them.
TEST(TypedSpelling, StopsAtTheFirstByteWhereTheyDiffer) {
  const Spelling kParted[] = {
      {"LAG.1", "log.1", "lAG.1"},
      {"LOG.1U", "log.2u", "log.1U"},
      {"LOGS/DSZ.1", "logz/dsz.1", "logS/DSZ.1"},
  };
  for (const Spelling& s : kParted) {
    EXPECT_EQ(typed_spelling(s.name, s.command_line), s.typed)
        << s.name << " from " << s.command_line;
  }
}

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

}  // namespace
}  // namespace velko
