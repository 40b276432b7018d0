#include "runtime/console/cell_grid.h"

#include <algorithm>

namespace velko {

CellGrid::CellGrid(int width, int rows)
    : width_(width), rows_(rows), cells_(width * rows), row_cells_(rows) {
  for (int row = 0; row < rows; ++row)
    row_cells_[row] = cells_.data() + row * width;
}

void CellGrid::scroll_up(int top, int bottom, Attribute fill) {
  // The top row's cells become the bottom row's.
  std::rotate(row_cells_.begin() + (top - 1), row_cells_.begin() + top,
              row_cells_.begin() + bottom);
  blank(bottom, bottom, fill);
}

void CellGrid::blank(int top, int bottom, Attribute fill) {
  for (int row = top; row <= bottom; ++row)
    std::fill_n(row_cells_[row - 1], width_, Cell{' ', fill});
}

}  // namespace velko
