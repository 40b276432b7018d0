#include "runtime/console/cell_grid.h"

#include <algorithm>

namespace velko {

void CellGrid::scroll_up(int top, int bottom, Attribute fill) {
  auto row_start = [&](int row) { return cells_.begin() + (row - 1) * width_; };
  std::copy(row_start(top + 1), row_start(bottom + 1), row_start(top));
  blank(bottom, bottom, fill);
}

void CellGrid::blank(int top, int bottom, Attribute fill) {
  std::fill(cells_.begin() + (top - 1) * width_, cells_.begin() + bottom * width_, Cell{' ', fill});
}

}  // namespace velko
