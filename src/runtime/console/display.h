#pragma once

#include <span>
#include <string_view>

#include "runtime/console/cell.h"

namespace velko {

class CellGrid;

// What a display shows when the console starts: its size and where its cursor stands.
struct DisplayGeometry {
  int width = 80;         // W: 40 or 80
  int rows = 25;          // R
  int cursor_row = 25;    // from 1
  int cursor_column = 1;  // from 1
};

// The services that carry the console's cells to a real screen. The console keeps the
// model; a display draws what it is told, and reads the model, handed to it once, only to
// draw it anew. Rows and columns count from 1.
class Display {
 public:
  virtual ~Display() = default;

  virtual DisplayGeometry geometry() = 0;
  // The console's first use of the display: from now on the display is the console's, and
  // `grid`, the console's cells, is what it draws anew from as long as it lives.
  virtual void take_over(const CellGrid& grid) = 0;
  // Draws `cells` along `row`, from `column` on.
  virtual void write_cells(int row, int column, std::span<const Cell> cells) = 0;
  // Moves rows top+1..bottom up one row; `bottom` becomes blanks with attribute `fill`.
  virtual void scroll_up(int top, int bottom, Attribute fill) = 0;
  // Makes every cell of rows top..bottom a blank with attribute `fill`.
  virtual void blank(int top, int bottom, Attribute fill) = 0;
  virtual void hide_cursor() = 0;
  // Writes `bytes` to the screen as a plain stream, past the cells, from (row, column) for
  // the first bytes of such output and from wherever the last left off after them.
  virtual void write_direct(int row, int column, std::string_view bytes) = 0;
  virtual void bell() = 0;
  // Hands whatever is drawn but not yet written to the screen. Should the run be stopped or
  // ended by a signal before the next flush, the screen is given back with its cursor at
  // (row, column).
  virtual void flush(int row, int column) = 0;
  // The screen was given away and is the console's again (`resumed`), or its size has
  // changed: it shows the cells of the grid that fit on it anew, those of the cursor's row
  // `cursor_row` among them, and whatever was written past the cells since.
  virtual void redraw(int cursor_row, bool resumed) = 0;
  // Gives the screen back: the cursor shown at (row, column), or where the last plain
  // stream left it, and the display's own settings (attributes, scrolling, line wrap) as they
  // were before take_over.
  virtual void give_back(int row, int column) = 0;
};

}  // namespace velko
