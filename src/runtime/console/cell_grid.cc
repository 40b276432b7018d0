/*
 * Scrolls by rotating row offsets in row_start_, so a row's cells must be found through that
 * table.
 */
#include "runtime/console/cell_grid.h"

#include <algorithm>

namespace velko {

CellGrid::CellGrid(int width, int rows)
    : width_(width), rows_(rows), cells_(width * rows), row_start_(rows) {
  for (int row = 0; row < rows; ++row)
    row_start_[row] = row * width;
}

void CellGrid::scroll_up(int top, int bottom, Attribute fill) {
  // The top row's cells become the bottom row's.
  std::rotate(row_start_.begin() + (top - 1), row_start_.begin() + top,
              row_start_.begin() + bottom);
  // Needs the rotation done first: with width 80, scroll_up(1, 3) turns the starts 0, 80, 160 into
  // 80, 160, 0, and row 3 has the old row 1's cells.
  blank(bottom, bottom, fill);
}

void CellGrid::blank(int top, int bottom, Attribute fill) {
  for (int row = top; row <= bottom; ++row)
    std::fill_n(cells_.begin() + row_start_[row - 1], width_, Cell{' ', fill});
}

}  // namespace velko
