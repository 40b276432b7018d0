// The terminal display's bytes where they must be exact: what a signal's handler writes to
// give the terminal back, the characters of a locale that is not UTF-8, and a string drawn in
// runs of cells against the same string drawn one byte at a time.

#include "runtime/console/terminal_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/ansi_codes.h"
#include "runtime/console/console.h"
#include "runtime/console/glyph_table.h"
#include "runtime/console/screen_writer.h"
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
  d.console.write_out();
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

// ANSI codes of a terminal that erases with its own colours, not the background's, as
// tmux-256color says of tmux: the rows that scrolls bring in are painted by the cells after.
class NoEraseCodes final : public AnsiCodes {
 public:
  bool erases_with_background() const override { return false; }
};

// What drawing `text` on a terminal display leaves: the bytes sent, the cursor and the cells.
struct Drawing {
  std::string bytes;
  int row = 0;
  int column = 0;
  std::vector<Cell> cells;
  friend bool operator==(const Drawing&, const Drawing&) = default;
};

struct Place {
  int width, rows, row, column, screen_columns;
};

Drawing drawing_of(const std::string& text, const Place& place, bool erases, bool at_once) {
  FakeHost host;
  TerminalOptions options;
  options.geometry = {place.width, place.rows, place.row, place.column};
  options.screen_rows = place.rows;
  options.screen_columns = place.screen_columns;
  std::unique_ptr<TerminalCodes> codes;
  if (erases) {
    codes = std::make_unique<AnsiCodes>();
  } else {
    codes = std::make_unique<NoEraseCodes>();
  }
  TerminalDisplay display(host, std::move(codes), options);
  ScreenWriter screen(display, options.geometry);
  display.take_over(screen.grid());
  for (std::size_t at = 0; at < text.size();) {
    std::size_t count = at_once ? text.size() : 1;
    screen.show(std::string_view(text).substr(at, count), 0x1E, 0x07);
    at += count;
  }
  display.flush(screen.cursor_row(), screen.drawn_column());
  Drawing d{host.standard_output(), screen.cursor_row(), screen.cursor_column(), {}};
  for (int r = 1; r <= place.rows; ++r) {
    for (int c = 1; c <= place.width; ++c)
      d.cells.push_back(screen.grid().at(r, c));
  }
  return d;
}

TEST(TerminalDisplay, AStringDrawnInRunsOfCellsSendsWhatItsBytesOneByOneSend) {
  std::vector<std::string> texts = {"plain",
                                    "A\rB\r",
                                    std::string(79, 'a'),
                                    std::string(80, 'b'),
                                    std::string(81, 'c'),
                                    std::string(170, 'd') + "\r" + std::string(80, 'e'),
                                    "ab\tc" + std::string(74, 'f') + "\tg",
                                    "x\x07y\x0Cz",
                                    "\x1C\x1D\x1E\x1Fmoved\x0Bhome",
                                    "\x01\x08\x1B shown",
                                    "\xE9\xFF\xB0 high",
                                    "line\nfeed\r\ncr lf"};
  std::mt19937 random(12);
  const std::string alphabet = "aZ9 ~\x7F\t\r\n\x07\x0C\x1C\x1D\x1E\x1F\x01\xE9";
  for (int i = 0; i < 20; ++i) {
    std::string text;
    for (std::size_t n = random() % 300; n > 0; --n)
      text += alphabet[random() % alphabet.size()];
    texts.push_back(text);
  }
  const Place places[] = {{80, 25, 1, 1, 80},  {80, 25, 24, 75, 80}, {80, 25, 24, 81, 80},
                          {40, 25, 3, 38, 40}, {80, 25, 1, 70, 60},  {80, 10, 9, 1, 80}};
  for (const Place& place : places) {
    for (bool erases : {true, false}) {
      for (const std::string& text : texts) {
        SCOPED_TRACE(testing::Message()
                     << place.width << "x" << place.rows << " at " << place.row << ","
                     << place.column << " on " << place.screen_columns << " columns, "
                     << (erases ? "erasing" : "painting") << ": " << text);
        EXPECT_EQ(drawing_of(text, place, erases, true), drawing_of(text, place, erases, false));
      }
    }
  }
  // ASCII goes as it is, and the codes on either side of it as their glyphs.
  std::string drawn = drawing_of("\x1F~\x7F\x80", places[0], true, true).bytes;
  EXPECT_NE(drawn.find("~\u2302\u00C7"), std::string::npos);
}

}  // namespace
}  // namespace velko
