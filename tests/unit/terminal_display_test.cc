// The terminal display's bytes where they must be exact: what a signal's handler writes to
// give the terminal back, and the characters of a locale that is not UTF-8.

#include "runtime/console/terminal_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "host/ansi_codes.h"
#include "runtime/console/console.h"
#include "runtime/console/glyph_table.h"
#include "support/fake_host.h"

namespace velko {
namespace {

// A console on an 80 x 25 ANSI terminal display whose cursor starts at (row, 1).
struct Drawn {
  FakeHost host;
  Console console{host};

  explicit Drawn(int row, GlyphTable glyphs = {}) {
    TerminalOptions options;
    options.geometry = {80, 25, row, 1};
    options.glyphs = std::move(glyphs);
    console.start_up(
        std::make_unique<TerminalDisplay>(host, std::make_unique<AnsiCodes>(), options));
  }
};

TEST(TerminalDisplay, EachWriteLeavesTheHostTheBytesThatGiveTheTerminalBack) {
  Drawn d(3);
  d.console.print_line("first");
  d.console.flush();
  // Attributes, the whole screen as the region (which homes the cursor), line wrap, the
  // cursor below the text, and shown.
  EXPECT_EQ(d.host.terminal_restore(), "\033[m\033[r\033[?7h\033[4;1H\033[?25h");
  d.console.print_text("ab");
  d.console.hand_over();
  EXPECT_EQ(d.host.terminal_restore(), "\033[m\033[r\033[?7h\033[4;3H\033[?25h");
  // After direct output the cursor stays where that output left it, below the report.
  d.console.write_direct("\r\nDisk full\r\n");
  EXPECT_EQ(d.host.terminal_restore(), "\033[m\033[?7h\033[?25h");
  d.console.restore();
  EXPECT_EQ(d.host.terminal_restore(), "");
}

TEST(TerminalDisplay, DirectOutputHasTheTerminalsLineWrap) {
  Drawn d(1);
  d.console.print_line("x");
  d.console.write_direct("report");
  const std::string& out = d.host.standard_output();
  std::size_t wrap_on = out.rfind("\033[?7h");
  ASSERT_NE(wrap_on, std::string::npos);
  EXPECT_LT(wrap_on, out.find("report"));
  EXPECT_EQ(out.find("\033[?7l", wrap_on), std::string::npos);
}

TEST(TerminalDisplay, InALocaleThatIsNotUtf8EachCellIsOneCharacterOfIt) {
  FakeHost host;
  host.set_terminal({80, 25}, "\033[1;1R", /*utf8=*/false);
  host.set_locale_character(U'é', "\xE9");  // as ISO 8859-1 writes it
  GlyphTable glyphs = GlyphTable::for_locale_of(host);
  EXPECT_EQ(glyphs[130], "\xE9");  // code page 437's é
  EXPECT_EQ(glyphs[0xC4], "?");    // its box-drawing line, which the locale lacks
  EXPECT_EQ(glyphs[27], "?");
  EXPECT_EQ(glyphs[0], " ");
  EXPECT_EQ(glyphs['A'], "A");

  Drawn d(1, glyphs);
  for (int first : {160, 208}) {
    std::string high;
    for (int code = first; code < first + 48; ++code)
      high += static_cast<char>(code);
    d.console.print_line("A" + high + "Z");
  }
  d.console.flush();
  const std::string& out = d.host.standard_output();
  std::string row = "A" + std::string(48, '?') + "Z";
  std::size_t first = out.find(row);
  ASSERT_NE(first, std::string::npos) << "one byte per cell, none of them raw";
  EXPECT_NE(out.find(row, first + 1), std::string::npos);
  EXPECT_TRUE(std::none_of(out.begin(), out.end(),
                           [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

}  // namespace
}  // namespace velko
