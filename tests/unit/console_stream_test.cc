#include <gtest/gtest.h>

#include <string>

#include "runtime/console/console.h"
#include "runtime/errors/raise_error.h"
#include "support/fake_host.h"
#include "support/raised.h"

namespace velko {
namespace {

using test_support::error_of;

struct Printed {
  FakeHost host;
  Console console{host};
  std::string bytes() {
    console.flush();
    return host.standard_output();
  }
};

TEST(RedirectedConsole, WritesLineEndsAsCrLfAndDropsNul) {
  Printed p;
  p.console.print_line("");
  p.console.print_line("A\rB\r");
  p.console.print_line(std::string("x\0y\nz\r\n", 7));
  p.console.print_text("\a\b\x0B\x1C\xFF");
  EXPECT_EQ(p.bytes(), "\r\nA\r\nB\r\n\r\nxy\r\nz\r\n\r\n\r\n\a\b\x0B\x1C\xFF");
}

TEST(RedirectedConsole, StartsAStringThatDoesNotFitOnTheNextLine) {
  struct {
    std::string before;
    std::string text;
    bool moved;
  } const rows[] = {
      {"SCANNING ", std::string(71, 'n'), false},
      {"SCANNING ", std::string(72, 'n'), true},
      {"", std::string(200, 'n'), false},  // from column 1 nothing moves
      {std::string(80, 'n'), ":", true},
      {std::string(80, 'n'), "", false},    // the empty string never moves
      {std::string(81, 'n'), "", true},     // save past the width
      {"\t", std::string(72, 'n'), false},  // the tab leaves column 9
      {"\t", std::string(73, 'n'), true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.before + "|" + row.text);
    Printed p;
    p.console.print_text(row.before);
    p.console.print_text(row.text);
    EXPECT_EQ(p.bytes(), row.before + (row.moved ? "\r\n" : "") + row.text);
  }
}

TEST(RedirectedConsole, CountsTheOutputColumnInEightBits) {
  // After 255 bytes the column has wrapped to 0, so c0 is 255 and even the empty string
  // moves; 256 bytes bring the column round to 1, where nothing moves.
  Printed p;
  p.console.print_text(std::string(255, 'a'));
  p.console.print_text("");
  EXPECT_EQ(p.bytes(), std::string(255, 'a') + "\r\n");
  Printed q;
  q.console.print_text(std::string(256, 'a'));
  q.console.print_text("b");
  EXPECT_EQ(q.bytes(), std::string(256, 'a') + "b");
}

TEST(SetColour, ChecksEveryArgumentBeforeChangingAnything) {
  Printed p;
  p.console.set_colour(15);
  EXPECT_EQ(p.console.cell_attribute(), 0x0F);
  p.console.set_colour(std::nullopt, 1);
  EXPECT_EQ(p.console.cell_attribute(), 0x1F);
  p.console.set_colour(20, 9, 3);
  EXPECT_EQ(p.console.cell_attribute(), 0x94);  // blinking red on blue: bit 3 of 9 is dropped
  EXPECT_EQ(p.console.fill_attribute(), 0x94);
  for (auto [fg, bg, border] :
       {std::tuple{32, 0, 0}, {-1, 0, 0}, {7, 16, 0}, {7, 0, 16}, {7, 0, -1}}) {
    EXPECT_EQ(
        error_of([&, fg = fg, bg = bg, border = border] { p.console.set_colour(fg, bg, border); }),
        ErrorNumber::illegal_function_call)
        << fg << " " << bg << " " << border;
  }
  EXPECT_THROW(p.console.set_colour(std::nullopt), RunTimeError);
  EXPECT_EQ(p.console.foreground(), 20);
  EXPECT_EQ(p.console.background(), 9);
  EXPECT_EQ(p.console.cell_attribute(), 0x94);
  EXPECT_EQ(p.bytes(), "");  // colours never reach standard output
}

// The plain stream on a terminal that cannot place its cursor (TERM=dumb).
struct OnDumbTerminal {
  FakeHost host;
  RedirectedOutput out{host};
  explicit OnDumbTerminal(bool utf8) {
    host.set_terminal({80, 25}, "", utf8);
    out.show_on_terminal(GlyphTable::for_locale_of(host));
  }
  std::string bytes() {
    out.flush();
    return host.standard_output();
  }
};

TEST(RedirectedConsole, OnATerminalShowsControlsAsGlyphsInOneColumnEach) {
  struct {
    std::string printed;
    std::string utf8;   // what the terminal gets in a UTF-8 locale
    std::string ascii;  // and in an ASCII one
  } const rows[] = {
      {"\033[2J", "\u2190[2J", "?[2J"},  // ESC
      {"red\033[31m", "red\u2190[31m", "red?[31m"},
      {"a\bb", "a\u25D8b", "a?b"},  // backspace
      {"\x1C\x1D\x1E\x1F", "\u221F\u2194\u25B2\u25BC", "????"},
      {"\x7F\x9B\xE9", "\u2302\u00A2\u0398", "???"},  // DEL, a C1 CSI, a high byte
      // What the console itself acts on stays: the bell, the tab, line ends, 11 and 12.
      {"\a\tx\r\v\f", "\a\tx\r\n\v\f", "\a\tx\r\n\v\f"},
      {"plain", "plain", "plain"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.printed));
    for (bool utf8 : {true, false}) {
      OnDumbTerminal t(utf8);
      t.out.put(row.printed);
      EXPECT_EQ(t.bytes(), utf8 ? row.utf8 : row.ascii);
    }
  }
}

TEST(RedirectedConsole, OnATerminalAGlyphCountsOneColumn) {
  OnDumbTerminal t(true);
  t.out.put(std::string(10, '\033'));
  EXPECT_EQ(t.out.column(), 11);
}

}  // namespace
}  // namespace velko
