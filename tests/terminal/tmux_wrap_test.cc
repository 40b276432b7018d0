// The terminal's own line wrap stays on while velko draws where the terminal's entry says it
// wraps late (am and xenl): the pane must show the same cells, colours, scroll-back and cursor
// as with an entry that lacks xenl, for which the wrap is off while drawing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/velko_binary.h"
#include "tmux_pane.h"

namespace velko {
namespace {

using test_support::kVelko;
using test_support::Pane;
using test_support::PaneRow;
using test_support::text_of;

// Items that fill a row to its last column (at 40 columns, two rows), one whose tab falls in
// the last column, and enough of them to scroll the window with its bottom-right cell filled.
std::string log_text() {
  std::string log;
  for (int i = 0; i < 14; ++i) {
    log += std::string(80, static_cast<char>('A' + i)) + "\r\n";
    log += std::string(80, static_cast<char>('a' + i)) + "\r\n";
  }
  log += std::string(79, 'T') + "\t\r\n";
  log += std::string(39, 't') + "\t\r\n";
  return log;
}

struct PaneRun {
  std::vector<PaneRow> rows;
  std::string cursor;
  std::string status;
};

// velko on the log in a pane of `columns` x `rows`, started on its last row under `term`; a
// terminfo entry velko-noxenl, tmux-256color without xenl, is made for the run.
PaneRun run_in_pane(int columns, int rows, const std::string& term) {
  Pane pane(columns, rows);
  pane.write_file("LOG.1", log_text());
  std::string script =
      "infocmp -1 -x tmux-256color | sed -e 's/^tmux-256color|/velko-noxenl|/' "
      "-e '/^\\txenl,$/d' >noxenl.src && tic -x -o terminfo noxenl.src\n"
      "clear\nprintf '\\033[" +
      std::to_string(rows) + ";1H'\nTERMINFO=$PWD/terminfo TERM=" + term + " " + kVelko +
      " LOG.1\necho $? >status\n";
  EXPECT_TRUE(pane.run(script));
  return {pane.history_and_screen(), pane.show("#{cursor_x},#{cursor_y}"), pane.file("status")};
}

bool same_cells(const PaneRow& a, const PaneRow& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].glyph != b[i].glyph || a[i].fg != b[i].fg || a[i].bg != b[i].bg ||
        a[i].blink != b[i].blink) {
      return false;
    }
  }
  return true;
}

class TmuxWrap : public test_support::TmuxTest {};

TEST_F(TmuxWrap, AnEntryThatWrapsLateShowsWhatTheWrapOffShows) {
  struct {
    int columns, rows;
  } const sizes[] = {{80, 25}, {60, 20}};  // grids of 80 and 40 columns
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    PaneRun late = run_in_pane(size.columns, size.rows, "tmux-256color");
    PaneRun at_once = run_in_pane(size.columns, size.rows, "velko-noxenl");
    EXPECT_EQ(late.status, "0\n");
    EXPECT_EQ(at_once.status, "0\n");
    ASSERT_EQ(late.rows.size(), at_once.rows.size()) << "the scroll-back differs";
    for (std::size_t r = 0; r < late.rows.size(); ++r) {
      EXPECT_TRUE(same_cells(late.rows[r], at_once.rows[r]))
          << "row " << r + 1 << ": " << text_of(late.rows[r]) << " | " << text_of(at_once.rows[r]);
    }
    EXPECT_EQ(late.cursor, at_once.cursor);
    // The run itself is there: its last lines, above the cursor.
    bool complete = false;
    for (const PaneRow& row : late.rows)
      complete |= text_of(row) == "Conversion complete.";
    EXPECT_TRUE(complete);
  }
}

}  // namespace
}  // namespace velko
