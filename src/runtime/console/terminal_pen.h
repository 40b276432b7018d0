#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/console/cell.h"

namespace velko {

class GlyphTable;
class TerminalCodes;

// The bytes that draw on the terminal, gathered until they are written out, and what the
// terminal is known to show as they leave it: where its cursor is, its attribute, its scroll
// region. Rows and columns are the terminal's.
class TerminalPen {
 public:
  struct Shown {
    int row = 0;  // where the terminal's cursor is; 0: not known
    int column = 0;
    std::optional<Attribute> attribute;  // the terminal's current attribute, when known
    bool region_set = false;             // the window's scroll region is set
  };

  TerminalPen(const TerminalCodes& codes, const GlyphTable& glyphs, bool colour);

  const Shown& shown() const { return shown_; }
  const std::string& output() const { return out_; }
  void clear_output() { out_.clear(); }
  void emit(std::string_view bytes) { out_ += bytes; }

  // Places the cursor at (row, column), by the shortest sequence; above the window's bottom
  // row `region_bottom` a line feed moves it without scrolling.
  void move_to(int row, int column, int region_bottom);
  // The attribute of the cells that follow, sent only when it changes.
  void set_attribute(Attribute attribute);
  // The cells' glyphs, each run of one attribute after that attribute.
  void put_cells(std::span<const Cell> cells);
  // After `count` cells drawn on a terminal `screen_columns` wide: in the terminal's last
  // column the cursor stays on its row, at a column not relied on.
  void advance(int count, int screen_columns);
  // The terminal's attributes as reset_attributes leaves them.
  void reset_attributes();
  void forget_cursor() { shown_.row = shown_.column = 0; }
  // Nothing known of what the terminal shows (it was given away, or resized).
  void forget_all() { shown_ = {}; }

  // The window's region, rows 1 to `bottom`, where the terminal has one that can act.
  void set_region(int bottom);
  // The whole screen, of `screen_rows` as last measured, as the region again.
  void release_region(int screen_rows);
  // The terminal's line wrap off for drawing, where it could act.
  void stop_wrap();

 private:
  const TerminalCodes& codes_;
  const GlyphTable& glyphs_;
  bool colour_;
  std::string out_;
  Shown shown_;
};

}  // namespace velko
