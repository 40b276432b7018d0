// The real program in a real terminal: velko runs in a tmux pane, and the pane's cells,
// colours and cursor are read back afterwards.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screens.h"
#include "support/velko_binary.h"
#include "tmux_pane.h"

namespace velko {
namespace {

using test_support::kVelko;
using test_support::Pane;
using test_support::PaneRow;
using test_support::run_command;
using test_support::text_of;

const char* kLog =
    "Z  46532 38400 bps 3324 cps   0 errors    66 1024 DSZ.COM 1177\r\n"
    "h   1000  9600 bps  960 cps   0 errors     0  128 c:\\up\\a.zip 7\r\n"
    "9 digits first\r\n";

// Clears the pane, marks its last row, puts the cursor at (row, 1) and runs velko there; then
// prints a plain test line, to show the terminal is left usable.
std::string velko_script(int row, int last_row, const std::string& environment = "") {
  return "clear\nprintf '\\033[" + std::to_string(last_row) + ";1HMARK ON THE LAST ROW'\n" +
         "printf '\\033[" + std::to_string(row) + ";1H'\n" + environment + " " + kVelko +
         " LOG.1\necho $? > status\n";
}

class TmuxScreen : public test_support::TmuxTest {};

TEST_F(TmuxScreen, ShowsTheRunInItsColoursAndLeavesTheLastRowAlone) {
  Pane pane(80, 25);
  pane.write_file("LOG.1", kLog);
  ASSERT_TRUE(pane.run(velko_script(1, 25)));
  EXPECT_EQ(pane.file("status"), "0\n");
  auto rows = pane.screen();
  ASSERT_GE(rows.size(), 25u);
  const std::vector<std::string> expected = test_support::success_lines(
      "LOG.1", {"Z  46532 38400 bps 3324 cps   0 errors    66 1024 DSZ.COM 1177", "9 digits first"},
      {"h   1000  9600 bps  960 cps   0 errors     0  128 c:\\up\\a.zip 7", "9 digits first"});
  for (std::size_t r = 0; r < expected.size(); ++r)
    EXPECT_EQ(text_of(rows[r]), expected[r]) << "row " << r + 1;
  EXPECT_EQ(text_of(rows[24]), "MARK ON THE LAST ROW");
  // Colour 15 is bright white, 9 light blue, 7 light grey, all on black.
  EXPECT_EQ(rows[1][0].fg, 15);
  EXPECT_EQ(rows[2][0].fg, 12);  // PC light blue is ANSI bright blue
  EXPECT_EQ(rows[4][0].fg, 7);
  EXPECT_EQ(rows[4][0].bg, 0);
  // The cursor stands below the last line, shown; the whole screen scrolls again.
  EXPECT_EQ(pane.show("#{cursor_x},#{cursor_y} #{cursor_flag}"), "0,16 1");
  EXPECT_EQ(pane.show("#{scroll_region_upper},#{scroll_region_lower}"), "0,24");
}

TEST_F(TmuxScreen, TheTerminalIsUsableAfterwards) {
  Pane pane(80, 25);
  pane.write_file("LOG.1", kLog);
  std::string script = velko_script(1, 25) + "echo plain text\nprintf '%0100d\\n' 0\n";
  ASSERT_TRUE(pane.run(script));
  auto rows = pane.screen();
  EXPECT_EQ(text_of(rows[16]), "plain text");
  EXPECT_EQ(rows[16][0].fg, -1);
  EXPECT_EQ(rows[16][0].bg, -1);
  // The terminal's own line wrap is back on: 100 digits take two rows.
  EXPECT_EQ(text_of(rows[17]), std::string(80, '0'));
  EXPECT_EQ(text_of(rows[18]), std::string(20, '0'));
}

// Also on a terminal whose entry has no scroll region (TERM=ansi): the window scrolls by other
// means, and every row stands where it does under xterm.
TEST_F(TmuxScreen, StartedOnTheLastRowTheWindowScrollsAboveIt) {
  for (const char* term : {"", "TERM=ansi"}) {
    SCOPED_TRACE(term);
    Pane pane(80, 25);
    std::string log;
    for (int i = 0; i < 40; ++i)
      log += "Line " + std::to_string(i) + "\r\n";
    pane.write_file("LOG.1", log);
    ASSERT_TRUE(pane.run(velko_script(25, 25, term) + "printf x\n"));
    EXPECT_EQ(pane.file("status"), "0\n");
    auto rows = pane.screen();
    EXPECT_EQ(text_of(rows[24]), "MARK ON THE LAST ROW");
    EXPECT_EQ(text_of(rows[23]), "x") << "the shell goes on at velko's cursor";
    EXPECT_EQ(text_of(rows[22]), "Conversion complete.");
    EXPECT_EQ(text_of(rows[19]), "LOG.1D:");
    EXPECT_EQ(text_of(rows[17]), "Line 39");
    EXPECT_EQ(text_of(rows[0]), "Line 22");
    // The rows that scrolling brought in are blanks in the fill colour, black, to the last
    // column: tmux does not erase with the background colour, so they were painted.
    ASSERT_EQ(rows[17].size(), 80u);
    EXPECT_EQ(rows[17][79].bg, 0);
    EXPECT_EQ(rows[22][79].bg, 0);
  }
}

// A terminal of two rows has a text window of one: its scroll empties the row, and the last
// row stays untouched.
TEST_F(TmuxScreen, OnTwoRowsTheWindowIsTheFirstRowAlone) {
  Pane pane(80, 2);
  pane.write_file("LOG.1", kLog);
  ASSERT_TRUE(pane.run(velko_script(1, 2) + "printf 'shell goes on'\n"));
  EXPECT_EQ(pane.file("status"), "0\n");
  auto rows = pane.screen();
  EXPECT_EQ(text_of(rows[0]), "shell goes on") << "where the run's cursor was";
  EXPECT_EQ(text_of(rows[1]), "MARK ON THE LAST ROW");
}

TEST_F(TmuxScreen, FortyColumnsOnANarrowTerminal) {
  Pane pane(60, 20);
  pane.write_file("LOG.1", std::string(45, 'A') + "\r\n");
  ASSERT_TRUE(pane.run(velko_script(1, 20)));
  auto rows = pane.screen();
  // The credit line is longer than 40 columns: it takes two rows.
  EXPECT_EQ(text_of(rows[2]), "A transfer-log splitter, written by the");
  EXPECT_EQ(text_of(rows[3]), "velko developers");
  EXPECT_EQ(text_of(rows[7]), "LOG.1U:");
  EXPECT_EQ(text_of(rows[8]), std::string(40, 'A'));
  EXPECT_EQ(text_of(rows[9]), std::string(5, 'A'));
  EXPECT_EQ(text_of(rows[19]), "MARK ON THE LAST ROW");
}

TEST_F(TmuxScreen, TheErrorScreenAndNoColour) {
  for (bool no_colour : {false, true}) {
    SCOPED_TRACE(no_colour ? "NO_COLOR=1" : "in colour");
    Pane pane(80, 25);
    ASSERT_TRUE(pane.run(velko_script(1, 25, no_colour ? "NO_COLOR=1" : "")));
    EXPECT_EQ(pane.file("status"), "53\n");  // there is no LOG.1
    auto rows = pane.screen();
    EXPECT_EQ(text_of(rows[6]), "An error occured.");
    EXPECT_EQ(rows[6][0].fg, no_colour ? -1 : 9);  // PC light red is ANSI bright red
    EXPECT_EQ(rows[1][0].fg, no_colour ? -1 : 15);
  }
}

TEST_F(TmuxScreen, AnUnknownTerminalGetsAnsiAndADumbOneThePlainStream) {
  for (const char* term : {"no-such-terminal", "dumb"}) {
    SCOPED_TRACE(term);
    Pane pane(80, 25);
    pane.write_file("LOG.1", kLog);
    ASSERT_TRUE(pane.run(velko_script(1, 25, std::string("TERM=") + term)));
    EXPECT_EQ(pane.file("status"), "0\n");
    auto rows = pane.screen();
    EXPECT_EQ(text_of(rows[1]), "Tarnwick");
    EXPECT_EQ(text_of(rows[15]), "Conversion complete.");
    EXPECT_EQ(text_of(rows[24]), "MARK ON THE LAST ROW");
    bool dumb = std::string(term) == "dumb";
    EXPECT_EQ(rows[1][0].fg, dumb ? -1 : 15)
        << "a terminal that cannot place its cursor gets no colours";
  }
}

}  // namespace
}  // namespace velko
