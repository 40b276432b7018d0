/*
 * Drives a console in screen mode against a display held in memory, and checks the cells, the
 * cursor and the calls the display receives. Each test builds its own fixture, prints through the
 * console, then looks at the console's grid, at the display's copy of it, or at the display's
 * counters. A table of print steps covers wrapping, scrolling and control bytes; the tests after
 * it cover colours, cursor visibility, redrawing and flushing. The console owns the display, and
 * the fixture keeps a plain pointer to it for the checks.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/console/console.h"
#include "runtime/errors/raise_error.h"
#include "support/fake_host.h"
#include "support/memory_display.h"

namespace velko {
namespace {

using test_support::MemoryDisplay;
using test_support::row_text;

// A console in screen mode on a W x R memory display; row R holds a mark that printing
// must never touch.
struct Screen {
  // Declared before the console, which is built from it, so it is constructed first and destroyed
  // last.
  FakeHost host;
  Console console{host};
  MemoryDisplay* display;

  explicit Screen(int row = 1, int column = 1, int width = 80, int rows = 25) {
    auto memory = std::make_unique<MemoryDisplay>(DisplayGeometry{width, rows, row, column});
    // Taken before ownership moves to the console, because `memory` is null after the move.
    display = memory.get();
    // The marks must be in place before start-up, so that a later write to the last row shows up
    // as a lost '#'.
    for (int c = 1; c <= width; ++c)
      display->cells.at(rows, c) = {'#', 0x70};
    console.start_up(std::move(memory));
  }
  const CellGrid& grid() const { return console.screen()->grid(); }
  std::string row(int r) const { return row_text(grid(), r); }
  // Row and column count from 1. Once the last cell of a row is filled the column reads width + 1,
  // as in "1,81": the wrap is still pending and happens with the next byte.
  std::string cursor() const {
    return std::to_string(console.screen()->cursor_row()) + "," +
           std::to_string(console.screen()->cursor_column());
  }
};

// One print step. A text step leaves the cursor behind its bytes; a line step adds a line end
// after them.
struct Op {
  enum { text, line } kind;
  std::string bytes;
};
Op T(std::string s) {
  return {Op::text, std::move(s)};
}
Op L(std::string s) {
  return {Op::line, std::move(s)};
}
std::string n(int count, char c = 'x') {
  return std::string(count, c);
}

// Expected rows are written as row_text gives them, without trailing blanks: "SCANNING " on the
// screen is "SCANNING" in the map.
struct GridCase {
  const char* what;
  int start_row, start_column;
  std::vector<Op> ops;
  std::map<int, std::string> rows;  // the rows that must hold text; others stay empty
  std::string cursor;
  bool clears_the_last_row = false;  // only byte 12 may
};

// In the first case A goes to row 3, its CR moves to row 4, B and its CR lead to row 5, and the
// line end of print_line leads to "6,1". The fit rule is seen after "SCANNING ", which ends in
// column 9: 71 more bytes reach column 80 exactly, while 72 do not fit and start on row 2 as a
// whole. A line end in the pending-wrap column advances one row, not two, so 80 bytes from row 3
// end at "4,1".
const GridCase kGridCases[] = {
    {"a summary: each CR ends a line", 3, 1, {L("A\rB\r")}, {{3, "A"}, {4, "B"}}, "6,1"},
    {"an empty line is one line advance", 3, 1, {L("")}, {}, "4,1"},
    {"an empty line at the pending-wrap column", 3, 1, {T(n(80)), L("")}, {{3, n(80)}}, "4,1"},
    {"80 bytes fill one row", 3, 1, {L(n(80))}, {{3, n(80)}}, "4,1"},
    {"81 bytes wrap one byte", 3, 1, {L(n(81))}, {{3, n(80)}, {4, "x"}}, "5,1"},
    {"a name that fits after SCANNING",
     1,
     1,
     {T("SCANNING "), L(n(71))},
     {{1, "SCANNING " + n(71)}},
     "2,1"},
    {"a name that does not",
     1,
     1,
     {T("SCANNING "), L(n(72))},
     {{1, "SCANNING"}, {2, n(72)}},
     "3,1"},
    {"a row-long name, then a colon", 1, 1, {T(n(80)), L(":")}, {{1, n(80)}, {2, ":"}}, "3,1"},
    {"the empty string never moves", 1, 5, {T(""), T("")}, {}, "1,5"},
    {"byte 0 is a cell", 1, 1, {T(std::string("a\0b", 3))}, {{1, std::string("a\0b", 3)}}, "1,4"},
    {"byte 8 and 255 are characters", 1, 1, {T("a\bb\xFF")}, {{1, "a\bb\xFF"}}, "1,5"},
    {"bell", 1, 1, {T("a\ab")}, {{1, "ab"}}, "1,3"},
    {"tab from column 1", 1, 1, {T("\tz")}, {{1, n(8, ' ') + "z"}}, "1,10"},
    {"tab from column 8", 1, 8, {T("\tz")}, {{1, n(8, ' ') + "z"}}, "1,10"},
    {"tab from column 75", 1, 1, {T(n(74) + "\t")}, {{1, n(74)}}, "1,81"},
    {"tab from the pending-wrap column",
     1,
     1,
     {T(n(80) + "\tz")},
     {{1, n(80)}, {2, n(8, ' ') + "z"}},
     "2,10"},
    {"byte 11 goes home", 5, 1, {T("abc\vZ")}, {{1, "Z"}, {5, "abc"}}, "1,2"},
    {"byte 12 clears the window and the last row", 5, 1, {T("abc\fZ")}, {{1, "Z"}}, "1,2", true},
    // The fit rule counts control bytes too: so the moves go in a string of their own.
    {"cursor right wraps inside the window", 2, 79, {T("\x1C\x1C"), T("a")}, {{3, "a"}}, "3,2"},
    {"the fit rule counts control bytes",
     2,
     79,
     {T("\x1C\x1C"
        "a")},
     {{3, "  a"}},
     "3,4"},
    {"cursor left from column 1 goes up",
     2,
     1,
     {T("\x1D"
        "a")},
     {{1, n(79, ' ') + "a"}},
     "1,81"},
    {"cursor up and down stay in the window",
     1,
     1,
     {T("\x1E\x1E"
        "a\x1F\x1F"
        "b")},
     {{1, "a"}, {3, " b"}},
     "3,3"},
    {"cursor moves overwrite", 1, 1, {T("abc\x1D\x1DX")}, {{1, "aXc"}}, "1,3"},
    {"a line advance on row 24 scrolls the window",
     24,
     1,
     {T("old"), L(""), T("new")},
     {{23, "old"}, {24, "new"}},
     "24,4"},
    {"started on row 25: the window scrolls first", 25, 1, {T("a")}, {{24, "a"}}, "24,2"},
    {"a wrap at the bottom scrolls", 24, 1, {T(n(85))}, {{23, n(80)}, {24, n(5)}}, "24,6"},
    {"a string that does not fit scrolls before it", 24, 75, {T(n(10))}, {{24, n(10)}}, "24,11"},
};

TEST(ScreenConsole, ShowsPrintedBytesOnTheCellGrid) {
  for (const GridCase& c : kGridCases) {
    SCOPED_TRACE(c.what);
    Screen s(c.start_row, c.start_column);
    for (const Op& op : c.ops) {
      if (op.kind == Op::text) {
        s.console.print_text(op.bytes);
      } else {
        s.console.print_line(op.bytes);
      }
    }
    // A row that the map lacks must read as empty, so text left behind by a scroll or a wrap fails
    // here too.
    for (int r = 1; r < 25; ++r) {
      auto expected = c.rows.find(r);
      EXPECT_EQ(s.row(r), expected == c.rows.end() ? "" : expected->second) << "row " << r;
    }
    EXPECT_EQ(s.cursor(), c.cursor);
    // Row 25 is never written, save by byte 12; the display got every change.
    for (int r = 1; r <= 24; ++r)
      EXPECT_EQ(row_text(s.display->cells, r), s.row(r)) << "row " << r;
    EXPECT_EQ(row_text(s.display->cells, 25), c.clears_the_last_row ? "" : n(80, '#'));
  }
}

TEST(ScreenConsole, TheBellRingsAndChangesNothing) {
  Screen s;
  s.console.print_text("\a");
  EXPECT_EQ(s.display->bells, 1);
  EXPECT_EQ(s.display->cell_writes, 0);
  EXPECT_EQ(s.cursor(), "1,1");
}

TEST(ScreenConsole, ARunOfPlainBytesGoesAsOneWrite) {
  Screen s;
  s.console.print_text("SCANNING ");
  s.console.print_text("LOG.1");
  EXPECT_EQ(s.display->cell_writes, 2);
  // The two strings before leave the cursor in column 15, so a fills 15 and the tab starts from
  // 16, one short of the stop at 17.
  s.console.print_text("a\tb");              // a control byte: byte by byte
  EXPECT_EQ(s.display->cell_writes, 2 + 3);  // a, one blank to column 17, b
}

TEST(ScreenConsole, ColoursGoIntoTheCellsAndTheScrolledInRows) {
  Screen s(24, 1);
  s.console.print_text("g");
  s.console.set_colour(15);
  // The w goes to row 24, column 2, beside the g. The line end then scrolls both up to row 23 and
  // fills the new row 24 with blanks in colour 15.
  s.console.print_line("w");
  // 28 is 16 for blinking plus 12 for light red; with background 1 the attribute is 0x80 + 0x10 +
  // 0x0C = 0x9C.
  s.console.set_colour(28, 1);
  s.console.print_text("b");
  EXPECT_EQ(s.grid().at(23, 1).attribute, 0x07);
  EXPECT_EQ(s.grid().at(23, 2).attribute, 0x0F);
  EXPECT_EQ(s.grid().at(24, 1).attribute, 0x9C);  // blinking light red on blue
  EXPECT_EQ(s.grid().at(24, 2).attribute, 0x0F);  // blanked by the scroll after colour 15
  EXPECT_EQ(s.console.border(), 0);
}

TEST(ScreenConsole, TheCursorIsHiddenFromTheFirstPrintAndShownAtRestore) {
  Screen s(5, 3);
  // Setting a colour already takes the display over, but only printing hides the cursor.
  s.console.set_colour(15);
  EXPECT_EQ(s.display->take_overs, 1);
  EXPECT_TRUE(s.display->cursor_visible);
  // 78 bytes from column 3 fill columns 3 to 80 and leave the wrap pending.
  s.console.print_text(n(78));
  EXPECT_FALSE(s.display->cursor_visible);
  s.console.restore();
  EXPECT_TRUE(s.display->cursor_visible);
  // In the pending-wrap column the cursor is drawn in column W.
  EXPECT_EQ(s.display->cursor_row, 5);
  EXPECT_EQ(s.display->cursor_column, 80);
}

TEST(ScreenConsole, AnUnusedDisplayIsLeftAlone) {
  // A start on row 25 would scroll at the first printed byte; the empty string must cause neither
  // that scroll nor a take-over.
  Screen s(25, 1);
  s.console.print_text("");
  s.console.restore();
  EXPECT_EQ(s.display->take_overs, 0);
  EXPECT_EQ(s.display->give_backs, 0);
  EXPECT_EQ(s.display->scrolls, 0);
}

TEST(ScreenConsole, LinesThatBypassTheConsoleMoveItsCursorWithoutScrolling) {
  Screen s(23, 5);
  s.console.print_text("x");
  // The first line end goes from row 23 to 24. The second finds the cursor on the bottom row of
  // the window and leaves it there, since this call never scrolls the grid.
  for (const char* expected : {"24,1", "24,1"}) {
    s.console.follow_direct_line_end();
    EXPECT_EQ(s.cursor(), expected);
  }
  EXPECT_EQ(s.display->scrolls, 0);
}

TEST(ScreenConsole, FortyColumnsWrapAtForty) {
  Screen s(1, 1, 40, 25);
  s.console.print_line(n(41));
  EXPECT_EQ(s.row(1), n(40));
  EXPECT_EQ(s.row(2), "x");
}

TEST(ScreenConsole, IsDrawnAnewAfterAResumeOrAResizeBeforeItPrintsOrTheHostWaits) {
  Screen s(1, 1);
  s.console.print_line("before");
  EXPECT_EQ(s.display->redraws, 0);
  // Continuing the run does not draw by itself here; the redraw is counted once the next line is
  // printed.
  s.host.continue_run();
  s.console.print_line("after");
  EXPECT_EQ(s.display->redraws, 1);
  EXPECT_EQ(s.display->cells.at(1, 1).code, 'b') << "from the grid";
  // After a resize no print is needed: write_out alone redraws, and a second write_out finds
  // nothing pending.
  s.host.resize_terminal({60, 20});
  s.console.write_out();
  EXPECT_EQ(s.display->redraws, 2);
  s.console.write_out();
  EXPECT_EQ(s.display->redraws, 2) << "once for each";
}

TEST(ScreenConsole, HandsWhatItDrewToTheDisplayWhenTheHostWaits) {
  Screen s(1, 1);
  s.console.print_text("x");
  // Counted after the print, so that the check measures the flush of write_out alone.
  int before = s.display->flushes;
  s.console.write_out();
  EXPECT_EQ(s.display->flushes, before + 1);
}

}  // namespace
}  // namespace velko
