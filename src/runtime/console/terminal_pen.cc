#include "runtime/console/terminal_pen.h"

#include "host/terminal_codes.h"
#include "runtime/console/glyph_table.h"

namespace velko {
namespace {

// PC colour numbers (blue before red) as ANSI colour numbers (red before blue).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

TerminalPen::TerminalPen(const TerminalCodes& codes, const GlyphTable& glyphs, bool colour)
    : codes_(codes), glyphs_(glyphs), colour_(colour) {
}

void TerminalPen::move_to(int row, int column, int region_bottom) {
  if (row == shown_.row && column == shown_.column) return;
  if (column == 1 && row == shown_.row && shown_.row != 0) {
    emit("\r");
  } else if (column == 1 && row == shown_.row + 1 && shown_.row != 0 && shown_.region_set &&
             shown_.row < region_bottom) {
    emit("\r\n");  // above the window's bottom row a line feed moves without scrolling
  } else {
    emit(codes_.cursor_to(row, column));
  }
  shown_.row = row;
  shown_.column = column;
}

void TerminalPen::set_attribute(Attribute attribute) {
  if (shown_.attribute == attribute) return;
  shown_.attribute = attribute;
  std::string sgr = codes_.reset_attributes();
  if (blinks(attribute)) sgr += codes_.blink();
  if (colour_ && codes_.colours() >= 8) {
    int fg = foreground_of(attribute);
    int ansi = kAnsiColour[fg & 7];
    if (fg >= 8 && codes_.colours() < 16) {
      sgr += codes_.bold() + codes_.foreground(ansi);
    } else {
      sgr += codes_.foreground(fg >= 8 ? ansi + 8 : ansi);
    }
    sgr += codes_.background(kAnsiColour[background_of(attribute)]);
  }
  emit(sgr);
}

void TerminalPen::put_cells(std::span<const Cell> cells) {
  std::size_t i = 0;
  while (i < cells.size()) {
    Attribute attribute = cells[i].attribute;
    set_attribute(attribute);
    // Codes 32 to 126 are ASCII in every glyph table: they go in as they are, until a cell of
    // another attribute, or one that needs its glyph.
    std::size_t at = out_.size();
    out_.resize(at + cells.size() - i);
    char* to = out_.data() + at;
    std::size_t start = i;
    for (; i < cells.size() && cells[i].attribute == attribute; ++i) {
      std::uint8_t code = cells[i].code;
      if (code < 32 || code >= 127) break;
      *to++ = static_cast<char>(code);
    }
    out_.resize(at + (i - start));
    if (i < cells.size() && cells[i].attribute == attribute) out_ += glyphs_[cells[i++].code];
  }
}

void TerminalPen::advance(int count, int screen_columns) {
  shown_.column += count;
  if (shown_.column > screen_columns) shown_.column = 0;
}

void TerminalPen::reset_attributes() {
  emit(codes_.reset_attributes());
  shown_.attribute.reset();
}

void TerminalPen::set_region(int bottom) {
  std::string region = codes_.scroll_region(1, bottom);
  // Terminals ignore a region of one row: a window of one row is scrolled by erasing it.
  if (bottom >= 2 && !region.empty()) {
    emit(region);
    shown_.region_set = true;
  }
  forget_cursor();  // setting the region moves the cursor
}

void TerminalPen::release_region(int screen_rows) {
  if (!shown_.region_set) return;
  emit(codes_.whole_screen_region(screen_rows));
  shown_.region_set = false;
  forget_cursor();
}

// Nothing is drawn past a row's last column without placing the cursor first. A terminal
// that wraps late keeps its cursor in the last column after a cell there, as the console's
// pending-wrap column does, and only the next character shown would wrap; every drawing step
// places the cursor (or returns it with CR) before that, so its wrap never acts and may stay
// on, which such a terminal also draws fastest with. Any other terminal wraps at once, in the
// bottom-right cell by scrolling the screen, and so draws with its wrap off.
void TerminalPen::stop_wrap() {
  if (!codes_.wraps_late()) emit(codes_.autowrap_off());
}

}  // namespace velko
