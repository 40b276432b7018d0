#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/cell_grid.h"
#include "runtime/console/display.h"

namespace velko::test_support {

// A display that keeps what it is told to draw in a grid of its own, with the cursor and
// a count of what else happened, for tests of the console on the cell grid.
class MemoryDisplay final : public Display {
 public:
  explicit MemoryDisplay(DisplayGeometry geometry);

  DisplayGeometry geometry() override { return geometry_; }
  void take_over(const CellGrid& grid) override {
    grid_ = &grid;
    ++take_overs;
  }
  void write_cells(int row, int column, std::span<const Cell> cells) override;
  void scroll_up(int top, int bottom, Attribute fill) override;
  void blank(int top, int bottom, Attribute fill) override { cells.blank(top, bottom, fill); }
  void hide_cursor() override { cursor_visible = false; }
  void write_direct(int row, int column, std::string_view bytes) override;
  void bell() override { ++bells; }
  void flush(int, int) override { ++flushes; }
  void redraw(int cursor_row, bool resumed) override;
  void give_back(int row, int column) override;

  void place_cursor(int row, int column);

  CellGrid cells;
  int cursor_row = 0;
  int cursor_column = 0;
  bool cursor_visible = true;
  int take_overs = 0;
  int give_backs = 0;
  int bells = 0;
  int scrolls = 0;
  int cell_writes = 0;
  int flushes = 0;
  int redraws = 0;
  std::string direct;  // what was written past the cells

 private:
  DisplayGeometry geometry_;
  const CellGrid* grid_ = nullptr;  // the console's, from take_over on
};

// The text of one row of a grid, with trailing blanks left out.
std::string row_text(const CellGrid& grid, int row);

}  // namespace velko::test_support
