// The bytes that the terminal display writes, fed to a real terminal emulator, must give the
// console's own cells (glyph and colours) and cursor.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "runtime/console/console.h"
#include "runtime/console/terminal_display.h"
#include "support/emulated_terminal.h"

namespace velko {
namespace {

using test_support::EmulatedTerminal;

// A console on a terminal with `codes`, W x R, its cursor starting at (row, column).
std::unique_ptr<EmulatedTerminal> emulated(std::unique_ptr<TerminalCodes> codes, int width,
                                           int rows, int row, int column) {
  TerminalOptions options;
  options.geometry = {width, rows, row, column};
  options.screen_rows = rows;
  options.screen_columns = width;
  return std::make_unique<EmulatedTerminal>(std::move(codes), options);
}

// The same, on a terminal of kind `kind`.
std::unique_ptr<EmulatedTerminal> emulated(int kind, int width, int rows, int row, int column) {
  return emulated(test_support::lend(test_support::terminal_kind(kind)), width, rows, row, column);
}

using Script = std::function<void(Console&)>;

struct Case {
  const char* what;
  int start_row;
  Script run;
};

std::string n(int count, char c = 'x') {
  return std::string(count, c);
}

const Case kCases[] = {
    {"the fit rule and the pending wrap", 3,
     [](Console& c) {
       c.print_text("SCANNING ");
       c.print_line(n(72));
       c.print_text(n(80));
       c.print_line(":");
       c.print_line(n(81));
       c.print_text(n(80));
       c.print_line("");
     }},
    {"tabs", 3,
     [](Console& c) {
       c.print_line("\tA");
       c.print_line(n(7) + "\tB");
       c.print_line(n(74) + "\tC");
       c.print_text(n(80));
       c.print_line("\tD");
     }},
    {"glyphs of every code", 2,
     [](Console& c) {
       std::string all;
       for (int code = 0; code < 256; ++code) {
         if (code != 7 && (code < 9 || code > 13) && (code < 28 || code > 31)) all += char(code);
       }
       c.print_line(all);
     }},
    {"cursor moves and overwrites", 5,
     [](Console& c) {
       c.print_line(
           "abc\x1D\x1DX\x1E\x1Fyz\x1C\x1C"
           "q");
     }},
    {"the bell", 5, [](Console& c) { c.print_line("a\ab"); }},
    {"clearing in a colour", 10,
     [](Console& c) {
       c.print_line("gone");
       c.set_colour(14, 1);
       c.print_text("\f");
       c.print_line("after");
     }},
    {"scrolling keeps the last row", 20,
     [](Console& c) {
       for (int i = 0; i < 40; ++i)
         c.print_line("line " + std::to_string(i));
     }},
    {"started on the last row", 25, [](Console& c) { c.print_line("first"); }},
    {"the bottom-right cell of the text window, filled before each scroll", 20,
     [](Console& c) {
       for (int i = 0; i < 8; ++i)
         c.print_line(n(80, static_cast<char>('a' + i)));
       c.print_text(n(80, 'z'));
       c.print_text("after");
     }},
    {"a tab in the last column", 24,
     [](Console& c) {
       c.print_text(n(79));
       c.print_line("\tT");
       c.print_text(n(80));
       c.print_line("\t");
     }},
    {"the last row, cleared in a colour and left in the bottom-right cell", 25,
     [](Console& c) {
       c.set_colour(15, 4);
       c.print_text("\f");
       c.print_line("top");
     }},
    {"colours, blinking and the rows a scroll blanks", 23,
     [](Console& c) {
       c.print_line("grey");
       c.set_colour(15);
       c.print_line("white");
       c.set_colour(9);
       c.print_line("light blue");
       c.set_colour(28, 3);
       c.print_line("blinking red on cyan");
       c.set_colour(7, 0);
       c.print_line("");
     }},
};

// Once the console has given the terminal back, the terminal's cursor is where the console
// leaves it on a terminal of `rows` by `columns`.
void expect_the_cursor_given_back(EmulatedTerminal& e, int rows = 255, int columns = 255) {
  e.console().restore();
  e.sync();
  EXPECT_EQ(e.cursor(), test_support::cursor_shown_for(e.console(), rows, columns));
}

// Runs `c` on `e`: every cell that the terminal shows is the console's, and so is the cursor
// once the terminal is given back.
void expect_the_case_round_trips(EmulatedTerminal& e, const Case& c) {
  c.run(e.console());
  e.sync();
  EXPECT_EQ(e.difference(), "");
  expect_the_cursor_given_back(e);
}

TEST(TerminalRoundTrip, TheEmulatorShowsTheConsolesCells) {
  for (int kind = 0; kind < test_support::kTerminalKinds; ++kind) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(test_support::terminal_kind_name(kind)) + ": " + c.what);
      auto e = emulated(kind, 80, 25, c.start_row, 1);
      expect_the_case_round_trips(*e, c);
    }
  }
}

// The same codes, for a terminal that wraps at once (without the deferred wrap, xenl), or for
// one that has no scroll region.
class Altered final : public test_support::LentCodes {
 public:
  enum Change { wraps_at_once, no_scroll_region };
  Altered(const TerminalCodes& codes, Change change) : LentCodes(codes), change_(change) {}
  bool wraps_late() const override { return change_ != wraps_at_once && LentCodes::wraps_late(); }
  std::string scroll_region(int t, int b) const override {
    return change_ == no_scroll_region ? "" : LentCodes::scroll_region(t, b);
  }
  std::string whole_screen_region(int r) const override {
    return change_ == no_scroll_region ? "" : LentCodes::whole_screen_region(r);
  }

 private:
  Change change_;
};

// A terminal that wraps late keeps its wrap on while drawing, one that wraps at once has it
// off; on both, every cell and the cursor are the console's, at 80 and at 40 columns. Each
// entry that wraps late is also tried as if it wrapped at once; the ansi entry (am without
// xenl) wraps at once of itself.
TEST(TerminalRoundTrip, TheTerminalsWrapIsOnWhileDrawingOnlyWhereItWrapsLate) {
  for (int kind = 1; kind < test_support::kTerminalKinds; ++kind) {
    const TerminalCodes& codes = test_support::terminal_kind(kind);
    bool late = std::string(test_support::terminal_kind_name(kind)) != "terminfo ansi";
    ASSERT_EQ(codes.wraps_late(), late) << test_support::terminal_kind_name(kind);
    for (bool at_once : {false, true}) {
      if (!late && !at_once) continue;  // its own codes are the ones that wrap at once
      for (int width : {80, 40}) {
        for (const Case& c : kCases) {
          SCOPED_TRACE(std::string(test_support::terminal_kind_name(kind)) +
                       (at_once ? " without xenl" : "") + " at " + std::to_string(width) + ": " +
                       c.what);
          std::unique_ptr<TerminalCodes> used =
              at_once && late ? std::make_unique<Altered>(codes, Altered::wraps_at_once)
                              : test_support::lend(codes);
          auto e = emulated(std::move(used), width, 25, c.start_row, 1);
          expect_the_case_round_trips(*e, c);
          bool switched_off =
              e->host().standard_output().find(codes.autowrap_off()) != std::string::npos;
          EXPECT_EQ(switched_off, at_once);
        }
      }
    }
  }
}

// A terminal that wraps late and has no scroll region keeps its wrap on while drawing too, and
// scrolls the window by deleting its top row and inserting a blank one above the last row:
// nothing is drawn past a row's last column there either without the cursor placed first, so
// every cell and the cursor are the console's.
TEST(TerminalRoundTrip, WithoutAScrollRegionALateWrapStillNeverActs) {
  for (int kind = 1; kind < test_support::kTerminalKinds; ++kind) {
    const TerminalCodes& codes = test_support::terminal_kind(kind);
    if (!codes.wraps_late() || codes.delete_line().empty()) continue;
    for (int width : {80, 40}) {
      for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(test_support::terminal_kind_name(kind)) +
                     " without a scroll region at " + std::to_string(width) + ": " + c.what);
        auto e = emulated(std::make_unique<Altered>(codes, Altered::no_scroll_region), width, 25,
                          c.start_row, 1);
        expect_the_case_round_trips(*e, c);
        EXPECT_EQ(e->host().standard_output().find(codes.autowrap_off()), std::string::npos);
        EXPECT_EQ(e->host().standard_output().find(codes.scroll_region(1, 24)), std::string::npos);
      }
    }
  }
}

TEST(TerminalRoundTrip, RandomPrintsGiveTheSameScreen) {
  const std::string alphabet = "abcXYZ 019.,\t\r\n\a\b\v\x1C\x1D\x1E\x1F\x01\x80\xB3\xFF";
  for (int kind = 0; kind < test_support::kTerminalKinds; ++kind) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(std::string(test_support::terminal_kind_name(kind)) + " seed " +
                   std::to_string(seed));
      std::mt19937 random(seed);
      int width = seed % 3 == 0 ? 40 : 80;
      int rows = 5 + static_cast<int>(random() % 21);
      auto emulator = emulated(kind, width, rows, 1 + static_cast<int>(random() % rows), 1);
      EmulatedTerminal& e = *emulator;
      for (int op = 0; op < 150; ++op) {
        std::string text(random() % 50, ' ');
        for (char& ch : text)
          ch = alphabet[random() % alphabet.size()];
        if (random() % 40 == 0) text += '\f';
        switch (random() % 4) {
          case 0:
            e.console().print_line(text);
            break;
          case 1:
            e.console().set_colour(static_cast<int>(random() % 32),
                                   static_cast<int>(random() % 16));
            break;
          default:
            e.console().print_text(text);
        }
        if (op % 50 == 49) {
          e.sync();
          ASSERT_EQ(e.difference(), "") << "after operation " << op;
        }
      }
      e.console().restore();
      e.sync();
      EXPECT_EQ(e.difference(), "");
      EXPECT_EQ(e.cursor(), test_support::cursor_shown_for(e.console()));
    }
  }
}

// A console on a terminal of kind `kind` whose screen is `columns` x `rows`, with a grid of
// W x R for that size, its cursor starting at (row, 1).
std::unique_ptr<EmulatedTerminal> on_screen(int kind, int columns, int rows, int row) {
  TerminalOptions options;
  options.geometry = {columns < 80 ? 40 : 80, rows, row, 1};
  options.screen_rows = rows;
  options.screen_columns = columns;
  return std::make_unique<EmulatedTerminal>(test_support::lend(test_support::terminal_kind(kind)),
                                            options);
}

void print_lines(Console& c, int from, int count) {
  for (int i = from; i < from + count; ++i) {
    c.set_colour(i % 16, i % 8);
    c.print_line("line " + std::to_string(i) + std::string(i % 70, '-'));
  }
}

// A run of `lines` lines ended by the fatal report at the key wait; the 25 rows it shows.
std::vector<std::string> rows_at_the_key_wait(EmulatedTerminal& e, int lines) {
  print_lines(e.console(), 0, lines);
  e.console().write_direct("\r\nDisk full in line No line number in module VELKO\r\n");
  e.console().write_direct("\r\nHit any key to return to system");
  e.sync();
  std::vector<std::string> rows;
  for (int r = 1; r <= 25; ++r)
    rows.push_back(e.row_text(r));
  return rows;
}

// The run is stopped, the shell has the terminal and writes `shell_wrote` on it, and fg
// resumes the run.
void resume_after(EmulatedTerminal& e, const std::string& shell_wrote) {
  e.scribble(shell_wrote);
  e.host().continue_run();
}

// The shell's lines at a stop and a resume: its word on the stopped job, and fg.
const std::string kStoppedThenFg = "\r\n[1]+  Stopped  velko LOG.1\r\n$ fg\r\n";

TEST(TerminalRoundTrip, AfterAResumeTheScreenIsDrawnAnewFromTheGrid) {
  for (int kind = 0; kind < test_support::kTerminalKinds; ++kind) {
    SCOPED_TRACE(test_support::terminal_kind_name(kind));
    auto e = on_screen(kind, 80, 25, 5);
    print_lines(e->console(), 0, 30);
    e->sync();
    // While the run was stopped the shell had the terminal: its colours, region and lines.
    resume_after(*e, "\033[m\033[r\033[?7h\033[?25h" + kStoppedThenFg);
    print_lines(e->console(), 30, 3);
    e->sync();
    EXPECT_EQ(e->difference(), "");
    bool hides = !test_support::terminal_kind(kind).hide_cursor().empty();  // not every entry can
    EXPECT_EQ(e->cursor().substr(e->cursor().find(' ')), hides ? " hidden" : " shown");
    expect_the_cursor_given_back(*e);
  }
}

// What the user had on the screen above the row where the run started stays, through a
// resume and through resizes; the run's own rows are drawn anew.
TEST(TerminalRoundTrip, ARedrawLeavesTheRowsAboveTheRunAlone) {
  for (int kind = 0; kind < test_support::kTerminalKinds; ++kind) {
    SCOPED_TRACE(test_support::terminal_kind_name(kind));
    auto e = on_screen(kind, 80, 25, 6);
    e->scribble("\033[2HThe user's earlier command\033[3Hand its output\033[6;1H");
    print_lines(e->console(), 0, 4);
    e->sync();
    // The restore bytes leave the cursor below the run's lines; the shell writes from there.
    resume_after(*e, "\033[m\033[r\033[?7h\033[10H\033[?25h" + kStoppedThenFg);
    print_lines(e->console(), 4, 2);
    e->sync();
    e->resize(100, 30);
    e->console().write_out();
    e->sync();
    EXPECT_EQ(e->row_text(2), "The user's earlier command");
    EXPECT_EQ(e->row_text(3), "and its output");
    EXPECT_EQ(e->difference(6), "") << "the run's rows, the shell's lines over them gone";
  }
}

// A shorter terminal shows the grid's rows that end at the cursor's, and follows it down.
TEST(TerminalRoundTrip, AResizedTerminalShowsWhatFitsOfTheGrid) {
  struct {
    int columns, rows;
  } const sizes[] = {{60, 25}, {80, 12}, {50, 8}, {100, 30}};
  for (int kind = 0; kind < test_support::kTerminalKinds; ++kind) {
    for (const auto& size : sizes) {
      SCOPED_TRACE(std::string(test_support::terminal_kind_name(kind)) + " at " +
                   std::to_string(size.columns) + "x" + std::to_string(size.rows));
      auto e = on_screen(kind, 80, 25, 1);
      print_lines(e->console(), 0, 10);
      e->resize(size.columns, size.rows);
      print_lines(e->console(), 10, 40);  // enough to scroll the window many times
      e->sync();
      EXPECT_EQ(e->difference(), "");
      expect_the_cursor_given_back(*e, size.rows, size.columns);
    }
  }
}

// On a terminal shorter than the grid, a print on the row just above the rows in view (the
// cursor moved up past the first of them) brings that row into view.
TEST(TerminalRoundTrip, APrintJustAboveTheRowsInViewBringsThemThere) {
  for (int kind = 0; kind < test_support::kTerminalKinds; ++kind) {
    SCOPED_TRACE(test_support::terminal_kind_name(kind));
    auto e = on_screen(kind, 80, 25, 1);
    e->resize(80, 10);
    print_lines(e->console(), 0, 30);  // the cursor on the window's bottom row, 24
    e->console().print_text(std::string(10, '\x1e') + "X");  // on row 14, the view is 15-24
    e->sync();
    bool shown = false;
    for (int r = 1; r <= 10; ++r)
      shown = shown || e->row_text(r).rfind("Xine ", 0) == 0;
    EXPECT_TRUE(shown) << "row 14 in view";
  }
}

// On a terminal shorter than the grid, the rows that come into view as the cursor goes down
// are the grid's, and past its columns the terminal's own blanks, whatever colour was last
// set.
TEST(TerminalRoundTrip, RowsThatFollowTheCursorDownArePlainPastTheGrid) {
  for (int kind = 0; kind < test_support::kTerminalKinds; ++kind) {
    SCOPED_TRACE(test_support::terminal_kind_name(kind));
    auto e = on_screen(kind, 100, 25, 1);
    print_lines(e->console(), 0, 6);
    e->resize(100, 10);
    print_lines(e->console(), 6, 12);  // the cursor goes down past the terminal's last row
    e->sync();
    EXPECT_EQ(e->difference(), "");
    EXPECT_EQ(e->colour_past_the_grid(), "");
  }
}

// Past the grid's columns a row redrawn is the terminal's own, blank: what the shell wrote
// there while the run was stopped goes.
TEST(TerminalRoundTrip, ARedrawBlanksWhatTheShellWrotePastTheGridsColumns) {
  for (int kind = 0; kind < test_support::kTerminalKinds; ++kind) {
    SCOPED_TRACE(test_support::terminal_kind_name(kind));
    auto e = on_screen(kind, 100, 25, 1);
    print_lines(e->console(), 0, 6);
    e->sync();
    resume_after(*e, "\033[m\033[r\033[3;85Hthe shell's\033[8;1H");
    print_lines(e->console(), 6, 1);
    e->sync();
    EXPECT_EQ(e->difference(), "");
  }
}

TEST(TerminalRoundTrip, DirectOutputIsShownAgainAfterARedraw) {
  for (int kind = 0; kind < test_support::kTerminalKinds; ++kind) {
    SCOPED_TRACE(test_support::terminal_kind_name(kind));
    auto e = on_screen(kind, 80, 25, 20);
    std::vector<std::string> before = rows_at_the_key_wait(*e, 8);
    // Over the run's own rows (two have scrolled away above them, with the screen).
    resume_after(*e, "\033[14H\033[Jjunk");
    e->console().write_out();
    e->sync();
    for (int r = 1; r <= 25; ++r)
      EXPECT_EQ(e->row_text(r), before[r - 1]) << "row " << r;
  }
}

TEST(TerminalRoundTrip, TheFatalReportWrapsWholeOnANarrowTerminal) {
  const std::string report =
      "Disk full in line No line number in module VELKO    at address E760:0B8E";
  for (int kind = 0; kind < test_support::kTerminalKinds; ++kind) {
    SCOPED_TRACE(test_support::terminal_kind_name(kind));
    auto e = on_screen(kind, 60, 25, 1);
    e->console().print_line("An error occured.");
    e->console().write_direct("\r\n" + report + "\r\n");
    e->console().restore();
    e->sync();
    EXPECT_EQ(e->row_text(3), report.substr(0, 60));
    EXPECT_EQ(e->row_text(4), report.substr(60));
    EXPECT_EQ(e->cursor(), "5,1 shown") << "below the report, where it left the cursor";
  }
}

// A run whose rows fill the screen, stopped at the key wait on a terminal that does not say
// where its cursor is: the shell's lines scrolled the screen by as much as nothing tells, and
// after the resume the screen shows what it showed before the stop, the shell's lines gone.
TEST(TerminalRoundTrip, AResumeAfterTheShellScrolledAFullScreenShowsItAsItWas) {
  for (int kind = 0; kind < test_support::kTerminalKinds; ++kind) {
    SCOPED_TRACE(test_support::terminal_kind_name(kind));
    auto e = on_screen(kind, 80, 25, 1);
    std::vector<std::string> before = rows_at_the_key_wait(*e, 30);
    // The restore's line end below the prompt, then the shell's lines.
    resume_after(*e,
                 "\033[m\033[?7h\033[?25h\r\n"
                 "\r\n[1]+  Stopped  ( ulimit -f 0; exec velko LOG.1 )\r\n"
                 "$ fg\r\n( ulimit -f 0; exec velko LOG.1 )\r\n");
    e->console().write_out();
    e->sync();
    for (int r = 1; r <= 25; ++r)
      EXPECT_EQ(e->row_text(r), before[r - 1]) << "row " << r;
  }
}

// The same codes, for a terminal that can neither delete nor insert a line (as a VT100).
class WithoutLineEditing final : public test_support::LentCodes {
 public:
  using LentCodes::LentCodes;
  std::string delete_line() const override { return ""; }
  std::string insert_line() const override { return ""; }
};

// A text window of one row has no scroll region (terminals ignore one of a single row): above
// the last row, a line feed would move the cursor to it without scrolling anything, and the
// window is scrolled by blanking its row instead. On a terminal of two rows, and on one made a
// single row high, every cell and the cursor are the console's, with or without the
// terminal's line insert and delete.
TEST(TerminalRoundTrip, AWindowOfOneRowIsScrolledByBlankingIt) {
  struct {
    const char* what;
    int grid_rows;
    int screen_rows;
  } const windows[] = {{"a terminal of two rows", 2, 2}, {"a terminal made one row high", 25, 1}};
  for (int kind = 0; kind < test_support::kTerminalKinds; ++kind) {
    for (bool line_editing : {true, false}) {
      for (const auto& w : windows) {
        SCOPED_TRACE(std::string(test_support::terminal_kind_name(kind)) +
                     (line_editing ? "" : " without line insert and delete") + ", " + w.what);
        const TerminalCodes& codes = test_support::terminal_kind(kind);
        auto e = emulated(
            line_editing ? test_support::lend(codes) : std::make_unique<WithoutLineEditing>(codes),
            80, w.grid_rows, 1, 1);
        print_lines(e->console(), 0, 30);
        e->resize(80, w.screen_rows);
        for (int i = 0; i < 6; ++i) {
          e->console().set_colour(7 + i, i % 2);
          e->console().print_line(n(40 - 6 * i, static_cast<char>('a' + i)));
          e->sync();
          EXPECT_EQ(e->difference(), "") << "after line " << i;
        }
        e->console().print_text("end");
        e->console().restore();
        e->sync();
        EXPECT_EQ(e->difference(), "");
        EXPECT_EQ(e->cursor(), test_support::cursor_shown_for(e->console(), w.screen_rows));
      }
    }
  }
}

}  // namespace
}  // namespace velko
