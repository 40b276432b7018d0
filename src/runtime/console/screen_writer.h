#pragma once

#include <string_view>

#include "runtime/console/cell_grid.h"
#include "runtime/console/display.h"

namespace velko {

// Screen mode: shows printed bytes on the cell grid as a PC text display does and draws
// each change on the display. Rows 1 to R-1 are the text window, which line advances
// scroll; row R lies below it and printing never scrolls it. A byte shown in column W leaves
// the cursor in the pending-wrap column W+1, and the wrap waits for the next byte shown.
class ScreenWriter {
 public:
  ScreenWriter(Display& display, const DisplayGeometry& geometry);

  int width() const { return grid_.width(); }
  int rows() const { return grid_.rows(); }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }  // 1 to W+1
  // Where the display shows the cursor: in the pending-wrap column it stands in column W.
  int drawn_column() const { return column_ > width() ? width() : column_; }
  const CellGrid& grid() const { return grid_; }

  // The fit rule: whether a string of `length` bytes must start on the next row.
  bool must_start_new_row(std::size_t length) const;
  // Shows `text`: bytes 7, 9 to 13 and 28 to 31 act, every other byte is a character.
  void show(std::string_view text, Attribute cell, Attribute fill);
  void line_advance(Attribute fill);
  void scroll_window(Attribute fill);
  // The cursor as a line end that bypassed the console leaves it: column 1 of the next
  // row, the last row counting as the window's bottom row, and nothing scrolled.
  void follow_direct_line_end();

 private:
  // Shows bytes from 32 up, wrapping as they reach the end of the row.
  void show_characters(std::string_view codes, Attribute cell, Attribute fill);
  void show_byte(unsigned char byte, Attribute cell, Attribute fill);
  void show_character(unsigned char code, Attribute cell, Attribute fill);
  bool in_window(int row) const { return row >= 1 && row <= bottom(); }
  int bottom() const { return rows() - 1; }

  Display& display_;
  CellGrid grid_;
  int row_;
  int column_;
};

}  // namespace velko
