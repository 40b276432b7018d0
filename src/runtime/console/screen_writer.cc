#include "runtime/console/screen_writer.h"

#include <algorithm>

#include "runtime/console/fit_rule.h"
#include "runtime/console/tab_stop.h"
#include "runtime/strings/byte_set.h"

namespace velko {

ScreenWriter::ScreenWriter(Display& display, const DisplayGeometry& geometry)
    : display_(display),
      grid_(geometry.width, geometry.rows),
      row_(geometry.cursor_row),
      column_(geometry.cursor_column) {
}

bool ScreenWriter::must_start_new_row(std::size_t length) const {
  return velko::must_start_new_row(column_ - 1, width(), length);
}

void ScreenWriter::show(std::string_view text, Attribute cell, Attribute fill) {
  // Bytes from 32 up are characters: they go to the display a row's part at a time, with the
  // cells and cursor that showing them one by one would give. Bytes below 32 act, or are
  // shown, one by one.
  static constexpr ByteSet kBelow32(std::string_view(
      "\0\1\2\3\4\5\6\7\10\11\12\13\14\15\16\17\20\21\22\23\24\25\26\27\30\31\32\33\34\35\36\37",
      32));
  while (!text.empty()) {
    std::size_t run = kBelow32.find_in(text);
    show_characters(text.substr(0, run), cell, fill);
    if (run == text.size()) return;
    show_byte(static_cast<unsigned char>(text[run]), cell, fill);
    text.remove_prefix(run + 1);
  }
}

void ScreenWriter::show_characters(std::string_view codes, Attribute cell, Attribute fill) {
  while (!codes.empty()) {
    if (column_ > width()) line_advance(fill);
    auto count = std::min(codes.size(), static_cast<std::size_t>(width() - column_ + 1));
    Cell* run = &grid_.at(row_, column_);
    for (std::size_t i = 0; i < count; ++i)
      run[i] = {static_cast<std::uint8_t>(codes[i]), cell};
    display_.write_cells(row_, column_, {run, count});
    column_ += static_cast<int>(count);
    codes.remove_prefix(count);
  }
}

void ScreenWriter::show_byte(unsigned char byte, Attribute cell, Attribute fill) {
  switch (byte) {
    case 7:  // the bell: no cell changes and the cursor stays
      display_.bell();
      return;
    case 9:
      do
        show_character(' ', cell, fill);
      while ((column_ - 1) % kTabStop != 0);
      return;
    case 10:
    case 13:
      line_advance(fill);
      return;
    case 11:  // home: the window's top-left cell, nothing cleared
      row_ = column_ = 1;
      return;
    case 12:  // form feed: the window and the last row become blanks, the one print that
              // changes the last row
      grid_.blank(1, rows(), fill);
      display_.blank(1, rows(), fill);
      row_ = column_ = 1;
      return;
    case 28:  // right
      if (column_ + 1 <= width()) {
        ++column_;
      } else if (in_window(row_) && row_ != bottom()) {
        ++row_;
        column_ = 1;
      }
      return;
    case 29:  // left
      if (column_ > 1) {
        --column_;
      } else if (in_window(row_) && row_ != 1) {
        --row_;
        column_ = width();
      }
      return;
    case 30:  // up
      if (in_window(row_) && row_ != 1) --row_;
      return;
    case 31:  // down
      if (in_window(row_) && row_ != bottom()) ++row_;
      return;
    default:
      show_character(byte, cell, fill);
  }
}

void ScreenWriter::show_character(unsigned char code, Attribute cell, Attribute fill) {
  if (column_ > width()) line_advance(fill);
  Cell shown{code, cell};
  grid_.at(row_, column_) = shown;
  display_.write_cells(row_, column_, {&shown, 1});
  ++column_;
}

void ScreenWriter::line_advance(Attribute fill) {
  column_ = 1;
  if (row_ == rows()) row_ = bottom();
  if (row_ == bottom()) {
    scroll_window(fill);
  } else {
    ++row_;
  }
}

void ScreenWriter::scroll_window(Attribute fill) {
  grid_.scroll_up(1, bottom(), fill);
  display_.scroll_up(1, bottom(), fill);
}

void ScreenWriter::follow_direct_line_end() {
  column_ = 1;
  if (row_ == rows()) {
    row_ = bottom();
  } else if (row_ != bottom()) {
    ++row_;
  }
}

}  // namespace velko
