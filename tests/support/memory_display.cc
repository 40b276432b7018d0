/*
 * Applies drawing calls to a grid in memory and counts several kinds of them, so that a test can
 * look at the outcome. Bytes written directly bypass the grid and gather in one string.
 */
#include "support/memory_display.h"

namespace velko::test_support {

MemoryDisplay::MemoryDisplay(DisplayGeometry geometry)
    : cells(geometry.width, geometry.rows), geometry_(geometry) {
}

void MemoryDisplay::write_cells(int row, int column, std::span<const Cell> run) {
  for (const Cell& cell : run)
    cells.at(row, column++) = cell;
  ++cell_writes;
}

void MemoryDisplay::scroll_up(int top, int bottom, Attribute fill) {
  cells.scroll_up(top, bottom, fill);
  ++scrolls;
}

void MemoryDisplay::write_direct(int row, int column, std::string_view bytes) {
  // Later direct writes append without moving the cursor.
  if (direct.empty()) place_cursor(row, column);
  direct += bytes;
}

void MemoryDisplay::redraw(int, bool) {
  // Before take_over there is no grid to copy, and only the count changes.
  if (grid_) cells = *grid_;
  ++redraws;
}

void MemoryDisplay::place_cursor(int row, int column) {
  cursor_row = row;
  cursor_column = column;
}

void MemoryDisplay::give_back(int row, int column) {
  place_cursor(row, column);
  cursor_visible = true;
  ++give_backs;
}

std::string row_text(const CellGrid& grid, int row) {
  std::string text;
  for (int column = 1; column <= grid.width(); ++column) {
    text += static_cast<char>(grid.at(row, column).code);
  }
  // A row of blanks finds npos, and npos + 1 is 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

}  // namespace velko::test_support
