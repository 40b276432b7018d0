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

}  // namespace

TerminalDisplay::TerminalDisplay(TerminalHost& host, std::unique_ptr<TerminalCodes> codes,
                                 const TerminalOptions& options)
    : host_(host),
      codes_(std::move(codes)),
      options_(options),
      view_(options.geometry, options.screen_rows, options.screen_columns),
      pen_(*codes_, options_.glyphs, options.colour),
      cursor_after_restore_{options.geometry.cursor_row, options.geometry.cursor_column} {
}

TerminalDisplay::~TerminalDisplay() = default;

void TerminalDisplay::take_over(const CellGrid& grid) {
  grid_ = &grid;
  pen_.stop_wrap();
  set_region();
}

void TerminalDisplay::set_region() {
  pen_.set_region(view_.region_bottom());
}

void TerminalDisplay::release_region() {
  pen_.release_region(view_.screen_rows());
}

std::string TerminalDisplay::restore_sequence() const {
  std::string bytes = codes_->reset_attributes();
  if (pen_.shown().region_set) bytes += codes_->whole_screen_region(view_.screen_rows());
  bytes += codes_->autowrap_on();
  if (!direct_) {
    bytes += codes_->cursor_to(view_.screen_row(cursor_after_restore_.row),
                               std::min(cursor_after_restore_.column, view_.screen_columns()));
  } else if (direct_->cursor.column != 1) {
    bytes += "\r\n";  // below direct output that ends inside its row (the key-wait prompt)
  }
  return bytes + codes_->show_cursor();
}

void TerminalDisplay::write_out() {
  // The restore bytes first, for the terminal as these bytes leave it: a signal in the middle
  // of the write then puts the cursor below them, not over them.
  if (taken_over() && !given_back_) {
    std::string restore = restore_sequence();
    if (restore != restore_) {
      restore_ = std::move(restore);
      host_.set_terminal_restore(restore_);
    }
  }
  if (pen_.output().empty()) return;
  host_.write_standard_output(pen_.output());
  pen_.clear_output();
  written_row_ = direct_ ? direct_->cursor.row : pen_.shown().row;
}

void TerminalDisplay::write_out_if_full() {
  if (pen_.output().size() < kWriteSize) return;
  if (pen_.shown().row != 0)
    cursor_after_restore_ = {
        pen_.shown().row + view_.rows_above_screen(),
        pen_.shown().column != 0 ? pen_.shown().column : view_.visible_columns()};
  write_out();
}

void TerminalDisplay::flush(int row, int column) {
  follow(row);
  cursor_after_restore_ = {row, column};
  write_out();
}

void TerminalDisplay::follow(int row) {
  int below = view_.rows_below_view(row);
  if (below == 0 || !taken_over() || direct_) return;
  // The terminal's last row is the window's bottom row in view: a line feed there scrolls.
  int last = view_.screen_rows();
  move_to(last, 1);
  // The rows coming in are drawn from the grid; past its columns they stay blank.
  pen_.reset_attributes();
  for (int i = 0; i < std::min(below, last); ++i)
    emit(codes_->scroll_forward());
  view_.scroll_forward(below);
  for (int shown = std::max(1, last - below + 1); shown <= last; ++shown)
    draw_row(shown + view_.rows_above_screen(), shown);
}

void TerminalDisplay::move_to(int row, int column) {
  if (direct_) resume_drawing();
  pen_.move_to(row, column, view_.region_bottom());
}

void TerminalDisplay::write_cells(int row, int column, std::span<const Cell> cells) {
  if (owed_ && owed_->row == row) {
    // Blanks owed before these cells are painted first; these cells pay for themselves.
    if (column > owed_->from) paint_blanks(row, owed_->from, column - 1, owed_->fill);
    owed_->from = std::max(owed_->from, column + static_cast<int>(cells.size()));
    if (owed_->from > options_.geometry.width) owed_.reset();
  }
  view_.note_run_rows(row, row);
  if (row <= view_.rows_above_screen()) {
    // Above the rows in view (the cursor sent home on a short terminal): they start at this one.
    view_.show_from(row);
    repaint(0);
  }
  follow(row);
  if (view_.in_view(row) && column <= view_.visible_columns()) {
    auto shown =
        std::min(cells.size(), static_cast<std::size_t>(view_.visible_columns() - column + 1));
    move_to(view_.screen_row(row), column);
    pen_.put_cells(cells.first(shown));
    pen_.advance(static_cast<int>(shown), view_.screen_columns());
  }
  write_out_if_full();
}

void TerminalDisplay::draw_row(int row, int at) {
  move_to(at, 1);
  pen_.put_cells({&grid_->at(row, 1), static_cast<std::size_t>(view_.visible_columns())});
  pen_.advance(view_.visible_columns(), view_.screen_columns());
}

void TerminalDisplay::paint_blanks(int row, int from, int to, Attribute fill) {
  to = std::min(to, view_.visible_columns());
  if (!view_.in_view(row) || from > to) return;
  move_to(view_.screen_row(row), from);
  pen_.set_attribute(fill);
  emit(std::string(to - from + 1, ' '));
  pen_.advance(to - from + 1, view_.screen_columns());
}

void TerminalDisplay::pay_owed_blanks() {
  if (!owed_) return;
  Owed owed = *owed_;
  owed_.reset();
  paint_blanks(owed.row, owed.from, options_.geometry.width, owed.fill);
}

void TerminalDisplay::blank_row(int row, Attribute fill) {
  if (!view_.in_view(row)) return;
  if (codes_->erases_with_background()) {
    move_to(view_.screen_row(row), 1);
    pen_.set_attribute(fill);
    emit(codes_->erase_to_end_of_line());
  } else {
    paint_blanks(row, 1, options_.geometry.width, fill);
  }
}

void TerminalDisplay::scroll_up(int top, int bottom, Attribute fill) {
  (void)top;          // the region set at take-over is the text window
  pay_owed_blanks();  // before the row they belong to moves up
  view_.note_window_scrolled();
  int shown_bottom = view_.region_bottom();
  if (shown_bottom < 1) return;
  if (shown_bottom == 1) return blank_row(bottom, fill);  // a window of one row
  if (!pen_.shown().region_set && shown_bottom < view_.screen_rows() &&
      !codes_->delete_line().empty() && !codes_->insert_line().empty()) {
    // No region, and the last row is in view: the window's top row out, and a blank row in
    // at its bottom, above the last row, which stays where it is.
    move_to(1, 1);
    pen_.set_attribute(fill);
    emit(codes_->delete_line());
    move_to(shown_bottom, 1);
    emit(codes_->insert_line());
    pen_.forget_cursor();  // some terminals move the cursor to column 1, some do not
  } else {
    move_to(shown_bottom, 1);
    // A terminal that erases with the background colour gives the new row the fill
    // attribute. Another gives it blanks in its own colours, and the fill attribute is owed:
    // the next print pays for the cells it covers, and the rest is painted before the row
    // moves on.
    pen_.set_attribute(fill);
    emit(codes_->scroll_forward());
  }
  if (shown_bottom + view_.rows_above_screen() < bottom) {
    // The window goes on below a terminal made shorter: its row that scrolls into sight.
    draw_row(shown_bottom + view_.rows_above_screen(), shown_bottom);
  } else if (!codes_->erases_with_background()) {
    owed_ = Owed{bottom, 1, fill};
  }
  write_out_if_full();
}

void TerminalDisplay::blank(int top, int bottom, Attribute fill) {
  if (owed_ && owed_->row >= top && owed_->row <= bottom) owed_.reset();
  view_.note_run_rows(top, bottom);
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
    CursorPosition start{view_.screen_row(row), std::min(column, view_.screen_columns())};
    move_to(start.row, start.column);
    direct_ = DirectOutput{start, {}, 0, start};
  }
  emit(bytes);
  follow_plain_stream(bytes, view_.screen_rows(), view_.screen_columns(), direct_->cursor,
                      direct_->scrolls);
  if (direct_->bytes.size() + bytes.size() <= kMaxDirectBytes) direct_->bytes += bytes;
  pen_.forget_cursor();
  write_out();
}

void TerminalDisplay::resume_drawing() {
  direct_.reset();
  pen_.stop_wrap();
  set_region();
}

void TerminalDisplay::bell() {
  emit(codes_->bell());
  write_out_if_full();
}

void TerminalDisplay::repaint(int lift) {
  int above = view_.rows_above_screen();
  for (int row = std::max(view_.first_run_row(), above + 1); row <= view_.last_run_row(); ++row) {
    int at = row - above - lift;
    if (at > view_.screen_rows()) break;
    if (at < 1) continue;
    draw_row(row, at);
    if (view_.screen_columns() > view_.visible_columns()) {
      // Past the grid's columns the row is the terminal's own, blank.
      pen_.reset_attributes();
      emit(codes_->erase_to_end_of_line());
    }
  }
}

std::optional<CursorPosition> TerminalDisplay::ask_cursor() {
  if (!options_.answers) return std::nullopt;
  return ask_cursor_position(host_, *codes_);
}

int TerminalDisplay::rows_moved(int was_row) {
  if (was_row < 1) return 0;
  auto cursor = ask_cursor();
  return cursor ? cursor->row - was_row : 0;
}

bool TerminalDisplay::shell_may_have_scrolled() {
  if (auto cursor = ask_cursor()) return cursor->row >= view_.screen_rows();
  return view_.run_fills_view();
}

void TerminalDisplay::push_screen_into_history() {
  emit(codes_->whole_screen_region(view_.screen_rows()));
  emit(codes_->cursor_to(view_.screen_rows(), 1));
  for (int i = 0; i < view_.screen_rows(); ++i)
    emit(codes_->scroll_forward());
}

void TerminalDisplay::redraw(int cursor_row, bool resumed) {
  TerminalSize size = host_.terminal_size();
  view_.resize(size.rows, size.columns);
  if (!taken_over() || given_back_) return;
  // What is still unwritten was drawn for the screen as it was; the grid holds all of it.
  pen_.clear_output();
  // After a resume the shell's lines have moved the cursor, and have scrolled the rows up
  // when they went past the last row, by as much as no answer tells.
  int moved = resumed ? 0 : rows_moved(written_row_);
  bool scrolled = resumed && shell_may_have_scrolled();
  owed_.reset();
  pen_.forget_all();
  std::optional<DirectOutput> direct = std::exchange(direct_, std::nullopt);
  moved = view_.place(cursor_row, moved);
  pen_.reset_attributes();
  // What the screen shows may then hold copies of the run's rows anywhere above them, and the
  // shell's lines: it all goes into the terminal's history, and the rows are drawn on a blank
  // screen where they were.
  if (scrolled) push_screen_into_history();
  pen_.stop_wrap();
  set_region();
  if (cursor_hidden_) emit(codes_->hide_cursor());
  // Only the run's own rows are drawn again; those above it are the user's. Direct output
  // that scrolled the screen had moved them up: they are drawn that much higher, and it is
  // replayed from that much higher, so that it scrolls nothing again.
  int lift = direct ? direct->scrolls : 0;
  repaint(lift);
  if (direct) {
    release_region();
    emit(codes_->autowrap_on());
    CursorPosition start{std::clamp(direct->start.row - lift + moved, 1, view_.screen_rows()),
                         std::min(direct->start.column, view_.screen_columns())};
    emit(codes_->cursor_to(start.row, start.column));
    emit(direct->bytes);
    // Where the replay leaves the cursor; the scrolls stay counted from the first start.
    int replayed_scrolls = 0;
    direct->cursor = start;
    follow_plain_stream(direct->bytes, view_.screen_rows(), view_.screen_columns(), direct->cursor,
                        replayed_scrolls);
    direct_ = std::move(direct);
    pen_.forget_cursor();
  }
  write_out();
}

void TerminalDisplay::give_back(int row, int column) {
  follow(row);
  pay_owed_blanks();
  pen_.reset_attributes();
  release_region();
  emit(codes_->autowrap_on());
  if (!direct_) move_to(view_.screen_row(row), std::min(column, view_.screen_columns()));
  emit(codes_->show_cursor());
  cursor_hidden_ = false;
  given_back_ = true;
  write_out();
  host_.set_terminal_restore("");
}

}  // namespace velko
