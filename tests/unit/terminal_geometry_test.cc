/*
 * Pins down how a terminal display learns its size and starting cursor. The display tests give a
 * FakeHost a size and a canned answer before open_terminal_display runs, since the cursor query
 * goes out during that call. The two parsers are tested on plain strings: one yields the position,
 * the other the span of bytes the answer takes up among typed keys.
 */
#include <gtest/gtest.h>

#include "host/ansi_codes.h"
#include "runtime/console/cursor_reply.h"
#include "runtime/console/display.h"
#include "runtime/console/terminal_display.h"
#include "support/fake_host.h"

namespace velko {
namespace {

// With two answers in the bytes the last one counts, so "\033[1;1R\033[7;9R" gives row 7, column
// 9, whereas find_cursor_reply picks the first. A missing or zero number, or no final R, gives no
// position.
TEST(CursorReply, FindsThePositionAmongOtherBytes) {
  struct {
    const char* answer;
    int row, column;  // 0: no position
  } const rows[] = {
      {"\033[12;5R", 12, 5},
      {"typed\033[3;80R", 3, 80},
      {"\033[1;1R\033[7;9R", 7, 9},
      {"\033[7;9Rx", 7, 9},
      {"", 0, 0},
      {"\033[12;R", 0, 0},
      {"\033[;5R", 0, 0},
      {"\033[0;5R", 0, 0},
      {"\033[12;5", 0, 0},
      {"\033[123456;5R", 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::string(row.answer)));
    auto position = parse_cursor_reply(row.answer);
    EXPECT_EQ(position.has_value(), row.row != 0);
    if (position) {
      EXPECT_EQ(position->row, row.row);
      EXPECT_EQ(position->column, row.column);
    }
  }
}

// The span must leave out keys typed ahead of the answer: the arrow key "\033[A" takes bytes 0 to
// 2, so the answer after it starts at 3 and is 6 bytes long.
TEST(CursorReply, FindsTheFirstWholeAnswerAndNoKey) {
  struct {
    std::string bytes;
    std::size_t at, length;  // length 0: none
  } const rows[] = {
      {"\033[12;5R", 0, 7},         {"x\033[3;80Ry", 1, 7},
      {"\033[A\033[2;2R", 3, 6},  // an arrow key first
      {"R\033[2;2R", 1, 6},       // a typed R
      {"\033[1;1R\033[7;9R", 0, 6}, {"\033[7;", 0, 0},
      {"\033[7;9", 0, 0},           {"\033[;9R", 0, 0},
      {"\033[0;9R", 0, 0},          {"\033[7;9r", 0, 0},
      {"\033[123456;5R", 0, 0},     {"", 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::PrintToString(row.bytes));
    std::optional<AnswerSpan> span = find_cursor_reply(row.bytes);
    EXPECT_EQ(span.has_value(), row.length != 0);
    if (span) {
      EXPECT_EQ(span->at, row.at);
      EXPECT_EQ(span->length, row.length);
    }
  }
}

// A terminal of unknown kind, or one whose entry does not say it answers, may be on a slow
// link all the same.
TEST(TerminalDisplay, GivesEveryTerminalLongEnoughForASlowLink) {
  FakeHost unknown;
  unknown.set_terminal({80, 25}, "\033[1;1R");
  open_terminal_display(unknown);
  EXPECT_EQ(unknown.terminal_queries(), "\033[6n");
  EXPECT_EQ(unknown.query_timeout_ms(), 1000);
}

// Widths come out as 80 or 40: 132 columns give 80, and 79 give 40. Rows stop at 255, and the
// cursor is held to the grid, so row 299 of 300 becomes 255 and column 100 becomes 81, one past
// the width.
TEST(TerminalDisplay, TakesItsGeometryFromTheTerminal) {
  struct {
    TerminalSize size;
    const char* answer;
    DisplayGeometry expected;
  } const rows[] = {
      {{80, 25}, "\033[1;1R", {80, 25, 1, 1}},
      {{132, 50}, "\033[10;100R", {80, 50, 10, 81}},  // beyond the grid: the pending-wrap column
      {{79, 24}, "\033[2;3R", {40, 24, 2, 3}},
      {{80, 300}, "\033[299;1R", {80, 255, 255, 1}},
      {{80, 1}, "\033[1;1R", {80, 25, 1, 1}},  // no usable height: 25 rows
      {{0, 0}, "", {80, 25, 25, 1}},           // nothing known, and no answer: the last row
      {{80, 25}, "garbage", {80, 25, 25, 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.size.columns) + "x" + std::to_string(row.size.rows));
    FakeHost host;
    host.set_terminal(row.size, row.answer);
    auto display = open_terminal_display(host);
    ASSERT_TRUE(display);
    DisplayGeometry g = display->geometry();
    EXPECT_EQ(g.width, row.expected.width);
    EXPECT_EQ(g.rows, row.expected.rows);
    EXPECT_EQ(g.cursor_row, row.expected.cursor_row);
    EXPECT_EQ(g.cursor_column, row.expected.cursor_column);
    EXPECT_EQ(host.terminal_queries(), "\033[6n");
  }
}

// A FakeHost given no terminal must also see no query, or the escape bytes would end up in
// redirected output.
TEST(TerminalDisplay, NoneWhenStandardOutputIsNotATerminal) {
  FakeHost host;
  EXPECT_EQ(open_terminal_display(host), nullptr);
  EXPECT_EQ(host.terminal_queries(), "");
}

}  // namespace
}  // namespace velko
