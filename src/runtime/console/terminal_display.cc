#include "runtime/console/terminal_display.h"

#include <algorithm>

#include "host/host.h"
#include "host/terminal_codes.h"
#include "runtime/console/code_page_437.h"
#include "runtime/console/cursor_reply.h"

namespace velko {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr int kCursorQueryTimeoutMs = 150;
constexpr int kMaxRows = 255;
constexpr int kDefaultRows = 25;

// PC colour numbers (blue before red) as ANSI colour numbers (red before blue).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool asks_for_no_colour(Host& host) {
  for (const std::string& entry : host.environment()) {
    if (entry.rfind("NO_COLOR=", 0) == 0) return entry.size() > 9;
  }
  return false;
}

}  // namespace

TerminalDisplay::TerminalDisplay(Host& host, std::unique_ptr<TerminalCodes> codes,
                                 const TerminalOptions& options)
    : host_(host), codes_(std::move(codes)), options_(options) {
}

TerminalDisplay::~TerminalDisplay() = default;

void TerminalDisplay::emit(const std::string& bytes) {
  out_ += bytes;
  if (out_.size() >= kBufferSize) flush();
}

void TerminalDisplay::take_over() {
  host_.set_terminal_restore(restore_sequence());
  emit(codes_->autowrap_off());
  int bottom = options_.geometry.rows - 1;
  std::string region = codes_->scroll_region(1, bottom);
  if (bottom >= 1 && !region.empty()) {
    emit(region);
    region_set_ = true;
  }
  row_ = column_ = 0;  // setting the region moves the cursor
}

std::string TerminalDisplay::restore_sequence() const {
  return codes_->reset_attributes() + codes_->scroll_region(1, options_.screen_rows) +
         codes_->autowrap_on() + codes_->show_cursor();
}

void TerminalDisplay::move_to(int row, int column) {
  direct_ = false;
  if (row == row_ && column == column_) return;
  if (column == 1 && row == row_ && row_ != 0) {
    emit("\r");
  } else if (column == 1 && row == row_ + 1 && row_ != 0 && region_set_ &&
             row_ < options_.geometry.rows - 1) {
    emit("\r\n");  // above the window's bottom row a line feed moves without scrolling
  } else {
    emit(codes_->cursor_to(row, column));
  }
  row_ = row;
  column_ = column;
}

void TerminalDisplay::set_attribute(Attribute attribute) {
  if (attribute_ == attribute) return;
  attribute_ = attribute;
  std::string sgr = codes_->reset_attributes();
  if (blinks(attribute)) sgr += codes_->blink();
  if (options_.colour && codes_->colours() >= 8) {
    int fg = foreground_of(attribute);
    int ansi = kAnsiColour[fg & 7];
    if (fg >= 8 && codes_->colours() < 16) {
      sgr += codes_->bold() + codes_->foreground(ansi);
    } else {
      sgr += codes_->foreground(fg >= 8 ? ansi + 8 : ansi);
    }
    sgr += codes_->background(kAnsiColour[background_of(attribute)]);
  }
  emit(sgr);
}

void TerminalDisplay::put_glyph(std::uint8_t code) {
  if (options_.utf8) {
    out_ += glyph_utf8(code);
  } else if (code < 32 || code == 127 || (code >= 128 && code < 160)) {
    // Without UTF-8 there is no glyph for these, and as raw bytes they would act on the terminal.
    out_ += code == 0 ? ' ' : '?';
  } else {
    out_ += static_cast<char>(code);
  }
}

void TerminalDisplay::write_cells(int row, int column, std::span<const Cell> cells) {
  if (owed_ && owed_->row == row) {
    // Blanks owed before these cells are painted first; these cells pay for themselves.
    if (column > owed_->from) paint_blanks(row, owed_->from, column - 1, owed_->fill);
    owed_->from = std::max(owed_->from, column + static_cast<int>(cells.size()));
    if (owed_->from > options_.geometry.width) owed_.reset();
  }
  move_to(row, column);
  for (const Cell& cell : cells) {
    set_attribute(cell.attribute);
    put_glyph(cell.code);
  }
  column_ += static_cast<int>(cells.size());
  // In the terminal's last column the cursor stays on its row, at a column not relied on.
  if (column_ > options_.screen_columns) column_ = 0;
  if (out_.size() >= kBufferSize) flush();
}

void TerminalDisplay::paint_blanks(int row, int from, int to, Attribute fill) {
  move_to(row, from);
  set_attribute(fill);
  emit(std::string(to - from + 1, ' '));
  column_ += to - from + 1;
  if (column_ > options_.screen_columns) column_ = 0;
}

void TerminalDisplay::pay_owed_blanks() {
  if (!owed_) return;
  Owed owed = *owed_;
  owed_.reset();
  paint_blanks(owed.row, owed.from, options_.geometry.width, owed.fill);
}

void TerminalDisplay::blank_row(int row, Attribute fill) {
  if (codes_->erases_with_background()) {
    move_to(row, 1);
    set_attribute(fill);
    emit(codes_->erase_to_end_of_line());
  } else {
    paint_blanks(row, 1, options_.geometry.width, fill);
  }
}

void TerminalDisplay::scroll_up(int top, int bottom, Attribute fill) {
  (void)top;          // the region set at take-over is the text window
  pay_owed_blanks();  // before the row they belong to moves up
  move_to(bottom, 1);
  // A terminal that erases with the background colour gives the new row the fill attribute.
  // Another gives it blanks in its own colours, and the fill attribute is owed: the next
  // print pays for the cells it covers, and the rest is painted before the row moves on.
  set_attribute(fill);
  emit(codes_->scroll_forward());
  if (!codes_->erases_with_background()) owed_ = Owed{bottom, 1, fill};
}

void TerminalDisplay::blank(int top, int bottom, Attribute fill) {
  if (owed_ && owed_->row >= top && owed_->row <= bottom) owed_.reset();
  for (int row = top; row <= bottom; ++row) {
    blank_row(row, fill);
  }
}

void TerminalDisplay::hide_cursor() {
  emit(codes_->hide_cursor());
}

void TerminalDisplay::release_region() {
  if (!region_set_) return;
  emit(codes_->scroll_region(1, options_.screen_rows));
  region_set_ = false;
  row_ = column_ = 0;
}

void TerminalDisplay::prepare_direct_output(int row, int column) {
  pay_owed_blanks();
  // Direct output is a plain stream: its line feeds move down to the last row and scroll
  // the whole screen there, as the host's own console output does. After direct output the
  // terminal's cursor is where that output left it, so it is not placed again.
  if (!direct_) {
    release_region();
    move_to(row, column);
    direct_ = true;
    row_ = column_ = 0;
  }
  flush();
}

void TerminalDisplay::bell() {
  emit(codes_->bell());
}

void TerminalDisplay::flush() {
  if (out_.empty()) return;
  host_.write_standard_output(out_);
  out_.clear();
}

void TerminalDisplay::give_back(int row, int column) {
  pay_owed_blanks();
  emit(codes_->reset_attributes());
  attribute_.reset();
  release_region();
  emit(codes_->autowrap_on());
  move_to(row, column);
  emit(codes_->show_cursor());
  flush();
  host_.set_terminal_restore("");
}

std::unique_ptr<Display> open_terminal_display(Host& host) {
  if (!host.standard_output_is_terminal()) return nullptr;
  std::unique_ptr<TerminalCodes> codes = host.terminal_codes();
  if (!codes->can_place_cursor()) return nullptr;

  TerminalSize size = host.terminal_size();
  TerminalOptions options;
  DisplayGeometry& g = options.geometry;
  g.width = size.columns > 0 && size.columns < 80 ? 40 : 80;
  g.rows = size.rows >= 2 ? std::min(size.rows, kMaxRows) : kDefaultRows;
  options.screen_rows = size.rows >= 2 ? size.rows : g.rows;
  options.screen_columns = size.columns > 0 ? size.columns : g.width;
  options.utf8 = host.uses_utf8();
  options.colour = !asks_for_no_colour(host);

  auto cursor = parse_cursor_reply(host.ask_terminal("\033[6n", 'R', kCursorQueryTimeoutMs));
  g.cursor_row = cursor ? std::clamp(cursor->row, 1, g.rows) : g.rows;
  g.cursor_column = cursor ? std::clamp(cursor->column, 1, g.width + 1) : 1;
  return std::make_unique<TerminalDisplay>(host, std::move(codes), options);
}

}  // namespace velko
