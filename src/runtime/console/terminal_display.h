#pragma once

#include <memory>
#include <optional>
#include <string>

#include "runtime/console/display.h"

namespace velko {

class Host;
class TerminalCodes;

struct TerminalOptions {
  DisplayGeometry geometry;  // the console's grid and where the cursor started
  int screen_rows = 25;      // the terminal's own size, which may exceed the grid
  int screen_columns = 80;
  bool utf8 = true;    // glyphs as UTF-8; raw bytes otherwise
  bool colour = true;  // false when the user asked for no colour (NO_COLOR)
};

// Draws the console's cells on the terminal on standard output, with the sequences of that
// terminal's kind:
//   cursor_to         places the cursor before a run of cells that does not follow the last
//   CR, CR LF         to column 1 of the same row, or of the next row inside the window
//   scroll_region     rows 1 to R-1 from take-over on, so that a scroll leaves row R alone;
//                     the whole screen again before direct output and at give-back
//   scroll_forward    at the window's bottom row, scrolls the window one row
//   erase_to_end_of_line, or blanks where the terminal does not erase with the background
//                     colour: a row of blanks with the fill attribute
//   reset_attributes, blink, foreground, background (bold for bright colours on a terminal
//                     of 8): the attribute of the cells that follow, only when it changes
//   hide_cursor, show_cursor  while printing, and at give-back
//   autowrap_off, autowrap_on  the terminal's own line wrap never acts while drawing
//   bell
// Output gathers in a buffer and goes out in large writes: when the buffer is full, and at
// flush, which the console calls before anything else writes to the terminal.
class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(Host& host, std::unique_ptr<TerminalCodes> codes, const TerminalOptions& options);
  ~TerminalDisplay() override;

  DisplayGeometry geometry() override { return options_.geometry; }
  void take_over() override;
  void write_cells(int row, int column, std::span<const Cell> cells) override;
  void scroll_up(int top, int bottom, Attribute fill) override;
  void blank(int top, int bottom, Attribute fill) override;
  void hide_cursor() override;
  void prepare_direct_output(int row, int column) override;
  void bell() override;
  void flush() override;
  void give_back(int row, int column) override;

  // The bytes that put the terminal back as give_back does, bar the cursor's position.
  std::string restore_sequence() const;

 private:
  void move_to(int row, int column);
  void set_attribute(Attribute attribute);
  void put_glyph(std::uint8_t code);
  void blank_row(int row, Attribute fill);
  void paint_blanks(int row, int from, int to, Attribute fill);
  void pay_owed_blanks();
  void release_region();
  void emit(const std::string& bytes);

  Host& host_;
  std::unique_ptr<TerminalCodes> codes_;
  TerminalOptions options_;
  std::string out_;
  int row_ = 0;  // where the terminal's cursor is; 0: not known
  int column_ = 0;
  std::optional<Attribute> attribute_;  // the terminal's current attribute, when known
  bool region_set_ = false;
  bool direct_ = false;  // the last bytes on the terminal came from direct output
  // The cells of a row that a scroll brought in whose fill attribute is not painted yet.
  struct Owed {
    int row;
    int from;  // this column and those after it
    Attribute fill;
  };
  std::optional<Owed> owed_;
};

// The terminal display for standard output: null when standard output is not a terminal,
// or is one that cannot place its cursor, which gets the printed bytes as a plain stream.
// Asks the terminal where its cursor is, waiting briefly for the answer.
std::unique_ptr<Display> open_terminal_display(Host& host);

}  // namespace velko
