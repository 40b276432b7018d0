/*
 * Maps grid rows to terminal rows through one shared offset, rows_above_screen_, which place()
 * recomputes for a redraw and the row queries read. The run's own rows are tracked separately, in
 * grid rows.
 */
#include "runtime/console/terminal_view.h"

#include <algorithm>

namespace velko {

TerminalView::TerminalView(const DisplayGeometry& grid, int screen_rows, int screen_columns)
    : grid_rows_(grid.rows),
      grid_width_(grid.width),
      screen_rows_(screen_rows),
      screen_columns_(screen_columns),
      first_run_row_(grid.cursor_row) {
}

bool TerminalView::in_view(int row) const {
  return row > rows_above_screen_ && row - rows_above_screen_ <= screen_rows_ && row <= grid_rows_;
}

int TerminalView::screen_row(int row) const {
  return std::clamp(row - rows_above_screen_, 1, screen_rows_);
}

int TerminalView::visible_columns() const {
  return std::min(grid_width_, screen_columns_);
}

int TerminalView::region_bottom() const {
  return std::min(grid_rows_ - 1 - rows_above_screen_, screen_rows_);
}

int TerminalView::rows_below_view(int row) const {
  if (row > grid_rows_) return 0;
  return std::max(0, row - (rows_above_screen_ + screen_rows_));
}

void TerminalView::resize(int rows, int columns) {
  if (rows >= 2) screen_rows_ = rows;
  if (columns > 0) screen_columns_ = columns;
}

int TerminalView::place(int cursor_row, int moved) {
  int cursor_at = std::min(cursor_row, grid_rows_);
  int before = rows_above_screen_;
  if (moved == 0) {
    rows_above_screen_ = std::max(0, cursor_at - screen_rows_);
    return 0;
  }
  // The clamp keeps the cursor's row on the screen. With offset 15, 10 screen rows, cursor row 20
  // and moved 8, 15 - 8 = 7 is raised to 20 - 10 = 10, and 15 - 10 = 5 is returned. On a tall
  // screen the offset can go negative, which puts grid row 1 below terminal row 1.
  rows_above_screen_ = std::clamp(before - moved, cursor_at - screen_rows_, cursor_at - 1);
  return before - rows_above_screen_;
}

void TerminalView::note_run_rows(int top, int bottom) {
  first_run_row_ = std::min(first_run_row_, top);
  if (bottom == grid_rows_) owns_last_row_ = true;
}

void TerminalView::note_window_scrolled() {
  if (first_run_row_ > 1) --first_run_row_;
}

}  // namespace velko
