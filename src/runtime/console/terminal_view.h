#pragma once

#include "runtime/console/display.h"

namespace velko {

// Which of the grid's rows the terminal shows, and on which of its rows. A terminal with
// fewer rows than the grid shows a run of them that ends at the cursor's row, and follows the
// cursor down; one with fewer columns, the columns that fit from the left. The run's own rows
// go from the row where it started, which moves up as the window scrolls, or from the topmost
// row it has written or cleared since; the rows above them are the user's.
class TerminalView {
 public:
  TerminalView(const DisplayGeometry& grid, int screen_rows, int screen_columns);

  int screen_rows() const { return screen_rows_; }
  int screen_columns() const { return screen_columns_; }
  // How many of the grid's rows lie above the terminal's first row.
  int rows_above_screen() const { return rows_above_screen_; }
  // Whether grid row `row` is on the terminal.
  bool in_view(int row) const;
  // The terminal row of grid row `row`; the nearest one when it is not in view.
  int screen_row(int row) const;
  int visible_columns() const;
  // The window's bottom row on the terminal: R-1, or the terminal's last row when it has fewer.
  int region_bottom() const;
  // How far grid row `row` lies below the rows in view; 0 when it does not, or is no grid row.
  int rows_below_view(int row) const;
  void scroll_forward(int rows) { rows_above_screen_ += rows; }
  // The rows in view from grid row `row` on.
  void show_from(int row) { rows_above_screen_ = row - 1; }

  // The terminal's size as now measured; a size not known keeps the one before.
  void resize(int rows, int columns);
  // For a redraw: the rows in view as the terminal now has them, `moved` rows lower than before
  // (0: the rows that end at the cursor's row `cursor_row`, as a terminal made shorter keeps the
  // rows at its cursor), as long as the cursor's row stays in view. Returns how many rows lower
  // than before they are.
  int place(int cursor_row, int moved);

  // Rows top..bottom written or cleared by the run.
  void note_run_rows(int top, int bottom);
  // The window scrolled: the rows above the run's move up with it.
  void note_window_scrolled();
  int first_run_row() const { return first_run_row_; }
  int last_run_row() const { return owns_last_row_ ? grid_rows_ : grid_rows_ - 1; }
  // Whether the run's rows reach the terminal's first row: no row in view is the user's.
  bool run_fills_view() const { return first_run_row_ <= rows_above_screen_ + 1; }

 private:
  int grid_rows_;
  int grid_width_;
  int screen_rows_;
  int screen_columns_;
  int rows_above_screen_ = 0;
  int first_run_row_;
  bool owns_last_row_ = false;  // whether the run has written or cleared row R
};

}  // namespace velko
