#pragma once

#include <cassert>
#include <vector>

#include "runtime/console/cell.h"

namespace velko {

// The console's own copy of the screen: `rows` rows of `width` cells. The cells of one row
// lie side by side; a scroll moves rows by their place in a table of rows, not their cells.
class CellGrid {
 public:
  CellGrid(int width, int rows);

  int width() const { return width_; }
  int rows() const { return rows_; }

  Cell& at(int row, int column) {
    assert(row >= 1 && row <= rows_ && column >= 1 && column <= width_);
    return cells_[row_start_[row - 1] + (column - 1)];
  }
  const Cell& at(int row, int column) const { return const_cast<CellGrid*>(this)->at(row, column); }

  // Rows top+1..bottom move up one row; row `bottom` becomes blanks with `fill`.
  void scroll_up(int top, int bottom, Attribute fill);
  // Every cell of rows top..bottom becomes a blank with `fill`.
  void blank(int top, int bottom, Attribute fill);

 private:
  int width_;
  int rows_;
  std::vector<Cell> cells_;
  std::vector<int> row_start_;  // where each row's cells begin in cells_, from row 1
};

}  // namespace velko
