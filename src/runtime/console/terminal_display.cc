#include "runtime/console/terminal_display.h"

#include <algorithm>
#include <utility>

#include "host/host.h"
#include "host/terminal_codes.h"
#include "runtime/console/cell_grid.h"
#include "runtime/console/cursor_reply.h"

namespace velko {
namespace {

// Small enough that a killed run has shown all but a few KiB, large enough that writes are few.
constexpr std::size_t kWriteSize = 8 * 1024;
// What a redraw replays of the direct output: far more than a fatal report and its prompt.
constexpr std::size_t kMaxDirectBytes = 16 * 1024;
// A terminal whose entry says it answers the cursor query is given long enough for a slow
// link; one of unknown kind, long enough for a prompt one.
constexpr int kDeclaredAnswerMs = 1000;
constexpr int kUnknownAnswerMs = 150;
constexpr int kMaxRows = 255;
constexpr int kDefaultRows = 25;

// PC colour numbers (blue before red) as ANSI colour numbers (red before blue).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool asks_for_no_colour(Host& host) {
  for (std::string_view entry : host.environment()) {
    if (entry.starts_with("NO_COLOR=")) return entry.size() > 9;
  }
  return false;
}

}  // namespace

TerminalDisplay::TerminalDisplay(Host& host, std::unique_ptr<TerminalCodes> codes,
                                 const TerminalOptions& options)
    : host_(host),
      codes_(std::move(codes)),
      options_(options),
      resume_{options.geometry.cursor_row, options.geometry.cursor_column} {
}

TerminalDisplay::~TerminalDisplay() = default;

int TerminalDisplay::visible_rows() const {
  return std::min(options_.geometry.rows, options_.screen_rows);
}

int TerminalDisplay::visible_columns() const {
  return std::min(options_.geometry.width, options_.screen_columns);
}

int TerminalDisplay::region_bottom() const {
  return std::min(options_.geometry.rows - 1, options_.screen_rows);
}

void TerminalDisplay::take_over() {
  taken_over_ = true;
  stop_wrap();
  set_region();
}

// Nothing is drawn past a row's last column without placing the cursor first. A terminal
// that wraps late keeps its cursor in the last column after a cell there, as the console's
// pending-wrap column does, and only the next character shown would wrap; every drawing step
// places the cursor (or returns it with CR) before that, so its wrap never acts and may stay
// on, which such a terminal also draws fastest with. Any other terminal wraps at once, in the
// bottom-right cell by scrolling the screen, and so draws with its wrap off.
void TerminalDisplay::stop_wrap() {
  if (!codes_->wraps_late()) emit(codes_->autowrap_off());
}

void TerminalDisplay::set_region() {
  int bottom = region_bottom();
  std::string region = codes_->scroll_region(1, bottom);
  if (bottom >= 1 && !region.empty()) {
    emit(region);
    region_set_ = true;
  }
  row_ = column_ = 0;  // setting the region moves the cursor
}

void TerminalDisplay::release_region() {
  if (!region_set_) return;
  emit(codes_->whole_screen_region(options_.screen_rows));
  region_set_ = false;
  row_ = column_ = 0;
}

std::string TerminalDisplay::restore_sequence(std::optional<Position> cursor) const {
  std::string bytes = codes_->reset_attributes();
  if (region_set_) bytes += codes_->whole_screen_region(options_.screen_rows);
  bytes += codes_->autowrap_on();
  if (cursor) {
    bytes += codes_->cursor_to(std::min(cursor->row, options_.screen_rows),
                               std::min(cursor->column, options_.screen_columns));
  }
  return bytes + codes_->show_cursor();
}

void TerminalDisplay::write_out() {
  // The restore bytes first, for the terminal as these bytes leave it: a signal in the middle
  // of the write then puts the cursor below them, not over them.
  if (taken_over_ && !given_back_) {
    std::string restore = restore_sequence(direct_ ? std::nullopt : std::optional(resume_));
    if (restore != restore_) {
      restore_ = std::move(restore);
      host_.set_terminal_restore(restore_);
    }
  }
  if (out_.empty()) return;
  host_.write_standard_output(out_);
  out_.clear();
}

void TerminalDisplay::write_out_if_full() {
  if (out_.size() < kWriteSize) return;
  if (row_ != 0) resume_ = {row_, column_ != 0 ? column_ : visible_columns()};
  write_out();
}

void TerminalDisplay::flush(int row, int column) {
  resume_ = {row, column};
  write_out();
}

void TerminalDisplay::move_to(int row, int column) {
  if (direct_) resume_drawing();
  if (row == row_ && column == column_) return;
  if (column == 1 && row == row_ && row_ != 0) {
    emit("\r");
  } else if (column == 1 && row == row_ + 1 && row_ != 0 && region_set_ && row_ < region_bottom()) {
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

void TerminalDisplay::put_cells(std::span<const Cell> cells) {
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
    if (i < cells.size() && cells[i].attribute == attribute)
      out_ += options_.glyphs[cells[i++].code];
  }
}

void TerminalDisplay::write_cells(int row, int column, std::span<const Cell> cells) {
  if (owed_ && owed_->row == row) {
    // Blanks owed before these cells are painted first; these cells pay for themselves.
    if (column > owed_->from) paint_blanks(row, owed_->from, column - 1, owed_->fill);
    owed_->from = std::max(owed_->from, column + static_cast<int>(cells.size()));
    if (owed_->from > options_.geometry.width) owed_.reset();
  }
  if (row <= visible_rows() && column <= visible_columns()) {
    auto shown = std::min(cells.size(), static_cast<std::size_t>(visible_columns() - column + 1));
    move_to(row, column);
    put_cells(cells.first(shown));
    column_ += static_cast<int>(shown);
    // In the terminal's last column the cursor stays on its row, at a column not relied on.
    if (column_ > options_.screen_columns) column_ = 0;
  }
  write_out_if_full();
}

void TerminalDisplay::draw_row(const CellGrid& grid, int row) {
  move_to(row, 1);
  put_cells({&grid.at(row, 1), static_cast<std::size_t>(visible_columns())});
  column_ += visible_columns();
  if (column_ > options_.screen_columns) column_ = 0;
}

void TerminalDisplay::paint_blanks(int row, int from, int to, Attribute fill) {
  to = std::min(to, visible_columns());
  if (row > visible_rows() || from > to) return;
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
  if (row > visible_rows()) return;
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
  int shown_bottom = region_bottom();
  move_to(shown_bottom, 1);
  // A terminal that erases with the background colour gives the new row the fill attribute.
  // Another gives it blanks in its own colours, and the fill attribute is owed: the next
  // print pays for the cells it covers, and the rest is painted before the row moves on.
  set_attribute(fill);
  emit(codes_->scroll_forward());
  if (shown_bottom < bottom) {
    // The window goes on below a terminal made shorter: its row that scrolls into sight.
    if (grid_) draw_row(*grid_, shown_bottom);
  } else if (!codes_->erases_with_background()) {
    owed_ = Owed{bottom, 1, fill};
  }
  write_out_if_full();
}

void TerminalDisplay::blank(int top, int bottom, Attribute fill) {
  if (owed_ && owed_->row >= top && owed_->row <= bottom) owed_.reset();
  for (int row = top; row <= bottom; ++row) {
    blank_row(row, fill);
  }
  write_out_if_full();
}

void TerminalDisplay::hide_cursor() {
  cursor_hidden_ = true;
  emit(codes_->hide_cursor());
}

void TerminalDisplay::write_direct(int row, int column, std::string_view bytes) {
  // Direct output is a plain stream: its line feeds move down to the last row and scroll the
  // whole screen there, and long lines wrap, as the host's own console output does. After it
  // the terminal's cursor is where that output left it, so it is not placed again.
  if (!direct_) {
    pay_owed_blanks();
    release_region();
    emit(codes_->autowrap_on());
    Position start{std::min(row, options_.screen_rows), std::min(column, options_.screen_columns)};
    move_to(start.row, start.column);
    direct_ = true;
    direct_start_ = start;
    direct_bytes_.clear();
  }
  emit(bytes);
  if (direct_bytes_.size() + bytes.size() <= kMaxDirectBytes) direct_bytes_ += bytes;
  row_ = column_ = 0;
  write_out();
}

void TerminalDisplay::resume_drawing() {
  direct_ = false;
  direct_bytes_.clear();
  stop_wrap();
  set_region();
}

void TerminalDisplay::bell() {
  emit(codes_->bell());
  write_out_if_full();
}

void TerminalDisplay::redraw(const CellGrid& grid) {
  grid_ = &grid;
  TerminalSize size = host_.terminal_size();
  if (size.rows >= 2) options_.screen_rows = size.rows;
  if (size.columns > 0) options_.screen_columns = size.columns;
  if (!taken_over_ || given_back_) return;
  // What is still unwritten was drawn for the screen as it was; the grid holds all of it.
  out_.clear();
  owed_.reset();
  attribute_.reset();
  bool was_direct = std::exchange(direct_, false);
  emit(codes_->reset_attributes());
  stop_wrap();
  region_set_ = false;
  set_region();
  emit(codes_->clear_screen());
  if (cursor_hidden_) emit(codes_->hide_cursor());
  row_ = column_ = 0;
  for (int row = 1; row <= visible_rows(); ++row)
    draw_row(grid, row);
  if (was_direct) {
    release_region();
    emit(codes_->autowrap_on());
    emit(codes_->cursor_to(std::min(direct_start_.row, options_.screen_rows),
                           std::min(direct_start_.column, options_.screen_columns)));
    emit(direct_bytes_);
    direct_ = true;
    row_ = column_ = 0;
  }
  write_out();
}

void TerminalDisplay::give_back(int row, int column) {
  pay_owed_blanks();
  emit(codes_->reset_attributes());
  attribute_.reset();
  release_region();
  emit(codes_->autowrap_on());
  if (!direct_)
    move_to(std::min(row, options_.screen_rows), std::min(column, options_.screen_columns));
  emit(codes_->show_cursor());
  cursor_hidden_ = false;
  given_back_ = true;
  write_out();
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
  options.glyphs = GlyphTable::for_locale_of(host);
  options.colour = !asks_for_no_colour(host);

  int timeout_ms = codes->declares_cursor_query() ? kDeclaredAnswerMs : kUnknownAnswerMs;
  auto cursor =
      parse_cursor_reply(host.ask_terminal(codes->cursor_query(), find_cursor_reply, timeout_ms));
  g.cursor_row = cursor ? std::clamp(cursor->row, 1, g.rows) : g.rows;
  g.cursor_column = cursor ? std::clamp(cursor->column, 1, g.width + 1) : 1;
  return std::make_unique<TerminalDisplay>(host, std::move(codes), options);
}

}  // namespace velko
