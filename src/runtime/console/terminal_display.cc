#include "runtime/console/terminal_display.h"

#include <algorithm>
#include <utility>

#include "host/terminal_codes.h"
#include "host/terminal_host.h"
#include "runtime/console/cell_grid.h"
#include "runtime/console/cursor_reply.h"

namespace velko {
namespace {

// Small enough that a killed run has shown all but a few KiB, large enough that writes are few.
constexpr std::size_t kWriteSize = 8 * 1024;
// What a redraw replays of the direct output: far more than a fatal report and its prompt.
constexpr std::size_t kMaxDirectBytes = 16 * 1024;
// How long the cursor query waits for its answer, over as soon as it comes: long enough for
// a slow link, for a terminal of unknown kind as for one whose entry says it answers (most
// terminals answer, many of them with an entry that does not say so, or none installed).
constexpr int kAnswerMs = 1000;
constexpr int kMaxRows = 255;
constexpr int kDefaultRows = 25;

// PC colour numbers (blue before red) as ANSI colour numbers (red before blue).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool asks_for_no_colour(TerminalHost& host) {
  std::optional<std::string_view> value = host.environment_value("NO_COLOR");
  return value && !value->empty();
}

}  // namespace

TerminalDisplay::TerminalDisplay(TerminalHost& host, std::unique_ptr<TerminalCodes> codes,
                                 const TerminalOptions& options)
    : host_(host),
      codes_(std::move(codes)),
      options_(options),
      first_row_(options.geometry.cursor_row),
      cursor_after_restore_{options.geometry.cursor_row, options.geometry.cursor_column} {
}

TerminalDisplay::~TerminalDisplay() = default;

bool TerminalDisplay::in_view(int row) const {
  return row > top_ && row - top_ <= options_.screen_rows && row <= options_.geometry.rows;
}

int TerminalDisplay::screen_row(int row) const {
  return std::clamp(row - top_, 1, options_.screen_rows);
}

int TerminalDisplay::visible_columns() const {
  return std::min(options_.geometry.width, options_.screen_columns);
}

int TerminalDisplay::region_bottom() const {
  return std::min(options_.geometry.rows - 1 - top_, options_.screen_rows);
}

void TerminalDisplay::note_run_row(int top, int bottom) {
  first_row_ = std::min(first_row_, top);
  if (bottom == options_.geometry.rows) owns_last_row_ = true;
}

void TerminalDisplay::take_over(const CellGrid& grid) {
  grid_ = &grid;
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
  // Terminals ignore a region of one row: a window of one row is scrolled by erasing it.
  if (bottom >= 2 && !region.empty()) {
    emit(region);
    shown_.region_set = true;
  }
  shown_.row = shown_.column = 0;  // setting the region moves the cursor
}

void TerminalDisplay::release_region() {
  if (!shown_.region_set) return;
  emit(codes_->whole_screen_region(options_.screen_rows));
  shown_.region_set = false;
  shown_.row = shown_.column = 0;
}

std::string TerminalDisplay::restore_sequence() const {
  std::string bytes = codes_->reset_attributes();
  if (shown_.region_set) bytes += codes_->whole_screen_region(options_.screen_rows);
  bytes += codes_->autowrap_on();
  if (!direct_) {
    bytes += codes_->cursor_to(screen_row(cursor_after_restore_.row),
                               std::min(cursor_after_restore_.column, options_.screen_columns));
  } else if (direct_->cursor.column != 1) {
    bytes += "\r\n";  // below direct output that ends inside its row (the key-wait prompt)
  }
  return bytes + codes_->show_cursor();
}

void TerminalDisplay::write_out() {
  // The restore bytes first, for the terminal as these bytes leave it: a signal in the middle
  // of the write then puts the cursor below them, not over them.
  if (taken_over_ && !given_back_) {
    std::string restore = restore_sequence();
    if (restore != restore_) {
      restore_ = std::move(restore);
      host_.set_terminal_restore(restore_);
    }
  }
  if (out_.empty()) return;
  host_.write_standard_output(out_);
  out_.clear();
  written_row_ = direct_ ? direct_->cursor.row : shown_.row;
}

void TerminalDisplay::write_out_if_full() {
  if (out_.size() < kWriteSize) return;
  if (shown_.row != 0)
    cursor_after_restore_ = {shown_.row + top_,
                             shown_.column != 0 ? shown_.column : visible_columns()};
  write_out();
}

void TerminalDisplay::flush(int row, int column) {
  follow(row);
  cursor_after_restore_ = {row, column};
  write_out();
}

void TerminalDisplay::follow(int row) {
  int below = row - (top_ + options_.screen_rows);
  if (below <= 0 || row > options_.geometry.rows || !grid_ || direct_) return;
  // The terminal's last row is the window's bottom row in view: a line feed there scrolls.
  int last = options_.screen_rows;
  move_to(last, 1);
  // The rows coming in are drawn from the grid; past its columns they stay blank.
  emit(codes_->reset_attributes());
  shown_.attribute.reset();
  for (int i = 0; i < std::min(below, last); ++i)
    emit(codes_->scroll_forward());
  top_ += below;
  for (int shown = std::max(1, last - below + 1); shown <= last; ++shown)
    draw_row(*grid_, shown + top_, shown);
}

void TerminalDisplay::move_to(int row, int column) {
  if (direct_) resume_drawing();
  if (row == shown_.row && column == shown_.column) return;
  if (column == 1 && row == shown_.row && shown_.row != 0) {
    emit("\r");
  } else if (column == 1 && row == shown_.row + 1 && shown_.row != 0 && shown_.region_set &&
             shown_.row < region_bottom()) {
    emit("\r\n");  // above the window's bottom row a line feed moves without scrolling
  } else {
    emit(codes_->cursor_to(row, column));
  }
  shown_.row = row;
  shown_.column = column;
}

void TerminalDisplay::set_attribute(Attribute attribute) {
  if (shown_.attribute == attribute) return;
  shown_.attribute = attribute;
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
  note_run_row(row, row);
  if (row <= top_ && grid_) {
    // Above the rows in view (the cursor sent home on a short terminal): they end at this one.
    top_ = row - 1;
    repaint(*grid_, 0);
  }
  follow(row);
  if (in_view(row) && column <= visible_columns()) {
    auto shown = std::min(cells.size(), static_cast<std::size_t>(visible_columns() - column + 1));
    move_to(row - top_, column);
    put_cells(cells.first(shown));
    shown_.column += static_cast<int>(shown);
    // In the terminal's last column the cursor stays on its row, at a column not relied on.
    if (shown_.column > options_.screen_columns) shown_.column = 0;
  }
  write_out_if_full();
}

void TerminalDisplay::draw_row(const CellGrid& grid, int row, int at) {
  move_to(at, 1);
  put_cells({&grid.at(row, 1), static_cast<std::size_t>(visible_columns())});
  shown_.column += visible_columns();
  if (shown_.column > options_.screen_columns) shown_.column = 0;
}

void TerminalDisplay::paint_blanks(int row, int from, int to, Attribute fill) {
  to = std::min(to, visible_columns());
  if (!in_view(row) || from > to) return;
  move_to(row - top_, from);
  set_attribute(fill);
  emit(std::string(to - from + 1, ' '));
  shown_.column += to - from + 1;
  if (shown_.column > options_.screen_columns) shown_.column = 0;
}

void TerminalDisplay::pay_owed_blanks() {
  if (!owed_) return;
  Owed owed = *owed_;
  owed_.reset();
  paint_blanks(owed.row, owed.from, options_.geometry.width, owed.fill);
}

void TerminalDisplay::blank_row(int row, Attribute fill) {
  if (!in_view(row)) return;
  if (codes_->erases_with_background()) {
    move_to(row - top_, 1);
    set_attribute(fill);
    emit(codes_->erase_to_end_of_line());
  } else {
    paint_blanks(row, 1, options_.geometry.width, fill);
  }
}

void TerminalDisplay::scroll_up(int top, int bottom, Attribute fill) {
  (void)top;                         // the region set at take-over is the text window
  pay_owed_blanks();                 // before the row they belong to moves up
  if (first_row_ > 1) --first_row_;  // the rows above the run's move up with it
  int shown_bottom = region_bottom();
  if (shown_bottom < 1) return;
  if (shown_bottom == 1) return blank_row(bottom, fill);  // a window of one row
  if (!shown_.region_set && shown_bottom < options_.screen_rows && !codes_->delete_line().empty() &&
      !codes_->insert_line().empty()) {
    // No region, and the last row is in view: the window's top row out, and a blank row in
    // at its bottom, above the last row, which stays where it is.
    move_to(1, 1);
    set_attribute(fill);
    emit(codes_->delete_line());
    move_to(shown_bottom, 1);
    emit(codes_->insert_line());
    shown_.row = shown_.column = 0;  // some terminals move the cursor to column 1, some do not
  } else {
    move_to(shown_bottom, 1);
    // A terminal that erases with the background colour gives the new row the fill
    // attribute. Another gives it blanks in its own colours, and the fill attribute is owed:
    // the next print pays for the cells it covers, and the rest is painted before the row
    // moves on.
    set_attribute(fill);
    emit(codes_->scroll_forward());
  }
  if (shown_bottom + top_ < bottom) {
    // The window goes on below a terminal made shorter: its row that scrolls into sight.
    if (grid_) draw_row(*grid_, shown_bottom + top_, shown_bottom);
  } else if (!codes_->erases_with_background()) {
    owed_ = Owed{bottom, 1, fill};
  }
  write_out_if_full();
}

void TerminalDisplay::blank(int top, int bottom, Attribute fill) {
  if (owed_ && owed_->row >= top && owed_->row <= bottom) owed_.reset();
  note_run_row(top, bottom);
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
    Position start{screen_row(row), std::min(column, options_.screen_columns)};
    move_to(start.row, start.column);
    direct_ = DirectOutput{start, {}, 0, start};
  }
  emit(bytes);
  follow_direct(bytes, direct_->cursor, direct_->scrolls);
  if (direct_->bytes.size() + bytes.size() <= kMaxDirectBytes) direct_->bytes += bytes;
  shown_.row = shown_.column = 0;
  write_out();
}

void TerminalDisplay::follow_direct(std::string_view bytes, Position& at, int& scrolls) const {
  auto line_feed = [&] {
    if (at.row < options_.screen_rows) {
      ++at.row;
    } else {
      ++scrolls;
    }
  };
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == '\r') {
      at.column = 1;
    } else if (byte == '\n') {
      line_feed();
    } else if (byte >= 0x20 && (byte & 0xC0) != 0x80) {
      // A character in the last column leaves the cursor there; the next one wraps first.
      if (at.column > options_.screen_columns) {
        at.column = 1;
        line_feed();
      }
      ++at.column;
    }
  }
}

void TerminalDisplay::resume_drawing() {
  direct_.reset();
  stop_wrap();
  set_region();
}

void TerminalDisplay::bell() {
  emit(codes_->bell());
  write_out_if_full();
}

void TerminalDisplay::repaint(const CellGrid& grid, int lift) {
  int last = owns_last_row_ ? options_.geometry.rows : options_.geometry.rows - 1;
  for (int row = std::max(first_row_, top_ + 1); row <= last; ++row) {
    int at = row - top_ - lift;
    if (at > options_.screen_rows) break;
    if (at < 1) continue;
    draw_row(grid, row, at);
    if (options_.screen_columns > visible_columns()) {
      // Past the grid's columns the row is the terminal's own, blank.
      emit(codes_->reset_attributes());
      shown_.attribute.reset();
      emit(codes_->erase_to_end_of_line());
    }
  }
}

std::optional<CursorPosition> TerminalDisplay::ask_cursor() {
  if (!options_.answers) return std::nullopt;
  return parse_cursor_reply(
      host_.ask_terminal(codes_->cursor_query(), find_cursor_reply, kAnswerMs));
}

int TerminalDisplay::rows_moved(int was_row) {
  if (was_row < 1) return 0;
  auto cursor = ask_cursor();
  return cursor ? cursor->row - was_row : 0;
}

bool TerminalDisplay::shell_may_have_scrolled() {
  if (auto cursor = ask_cursor()) return cursor->row >= options_.screen_rows;
  return first_row_ <= top_ + 1;
}

void TerminalDisplay::push_screen_into_history() {
  emit(codes_->whole_screen_region(options_.screen_rows));
  emit(codes_->cursor_to(options_.screen_rows, 1));
  for (int i = 0; i < options_.screen_rows; ++i)
    emit(codes_->scroll_forward());
}

void TerminalDisplay::redraw(int cursor_row, bool resumed) {
  TerminalSize size = host_.terminal_size();
  if (size.rows >= 2) options_.screen_rows = size.rows;
  if (size.columns > 0) options_.screen_columns = size.columns;
  if (!taken_over_ || given_back_) return;
  // What is still unwritten was drawn for the screen as it was; the grid holds all of it.
  out_.clear();
  // After a resume the shell's lines have moved the cursor, and have scrolled the rows up
  // when they went past the last row, by as much as no answer tells.
  int moved = resumed ? 0 : rows_moved(written_row_);
  bool scrolled = resumed && shell_may_have_scrolled();
  owed_.reset();
  shown_ = {};
  std::optional<DirectOutput> direct = std::exchange(direct_, std::nullopt);
  // A terminal shorter than the grid shows the rows that end at the cursor's, as a terminal
  // made shorter keeps the rows at its cursor.
  int cursor_at = std::min(cursor_row, options_.geometry.rows);
  int top_before = top_;
  if (moved != 0) {
    // Where the terminal put the rows, as long as the cursor's row stays in view.
    top_ = std::clamp(top_ - moved, cursor_at - options_.screen_rows, cursor_at - 1);
    moved = top_before - top_;
  } else {
    top_ = std::max(0, cursor_at - options_.screen_rows);
  }
  emit(codes_->reset_attributes());
  // What the screen shows may then hold copies of the run's rows anywhere above them, and the
  // shell's lines: it all goes into the terminal's history, and the rows are drawn on a blank
  // screen where they were.
  if (scrolled) push_screen_into_history();
  stop_wrap();
  set_region();
  if (cursor_hidden_) emit(codes_->hide_cursor());
  // Only the run's own rows are drawn again; those above it are the user's. Direct output
  // that scrolled the screen had moved them up: they are drawn that much higher, and it is
  // replayed from that much higher, so that it scrolls nothing again.
  int lift = direct ? direct->scrolls : 0;
  repaint(*grid_, lift);
  if (direct) {
    release_region();
    emit(codes_->autowrap_on());
    Position start{std::clamp(direct->start.row - lift + moved, 1, options_.screen_rows),
                   std::min(direct->start.column, options_.screen_columns)};
    emit(codes_->cursor_to(start.row, start.column));
    emit(direct->bytes);
    // Where the replay leaves the cursor; the scrolls stay counted from the first start.
    int replayed_scrolls = 0;
    direct->cursor = start;
    follow_direct(direct->bytes, direct->cursor, replayed_scrolls);
    direct_ = std::move(direct);
    shown_.row = shown_.column = 0;
  }
  write_out();
}

void TerminalDisplay::give_back(int row, int column) {
  follow(row);
  pay_owed_blanks();
  emit(codes_->reset_attributes());
  shown_.attribute.reset();
  release_region();
  emit(codes_->autowrap_on());
  if (!direct_) move_to(screen_row(row), std::min(column, options_.screen_columns));
  emit(codes_->show_cursor());
  cursor_hidden_ = false;
  given_back_ = true;
  write_out();
  host_.set_terminal_restore("");
}

std::unique_ptr<Display> open_terminal_display(TerminalHost& host) {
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

  auto cursor =
      parse_cursor_reply(host.ask_terminal(codes->cursor_query(), find_cursor_reply, kAnswerMs));
  options.answers = cursor.has_value();
  g.cursor_row = cursor ? std::clamp(cursor->row, 1, g.rows) : g.rows;
  g.cursor_column = cursor ? std::clamp(cursor->column, 1, g.width + 1) : 1;
  return std::make_unique<TerminalDisplay>(host, std::move(codes), options);
}

}  // namespace velko
