/*
 * Sends each print either to a ScreenWriter over a Display or to redirected_; whether screen_
 * holds a value decides which. start_up makes that choice, and the first use of the display takes
 * it over through use_display. Prints and colour changes look for terminal events first, so that a
 * redraw shows the grid as it was before the new text. restore gives the display back before the
 * terminal itself.
 */
#include "runtime/console/console.h"

#include "host/terminal_host.h"
#include "runtime/console/fit_rule.h"
#include "runtime/console/terminal_display.h"
#include "runtime/errors/raise_error.h"

namespace velko {

namespace {
constexpr int kRedirectedWidth = 80;
}

Console::Console(TerminalHost& host) : host_(host), redirected_(host) {
}

Console::~Console() {
  // start_up gave the host a pointer to this console, which must not outlive it.
  host_.hold_output(nullptr);
}

void Console::start_up() {
  host_.hold_output(this);
  if (!host_.standard_output_is_terminal()) return;
  host_.take_terminal();
  terminal_taken_ = true;
  if (auto display = open_terminal_display(host_)) {
    start_up(std::move(display));
  } else {
    redirected_.show_on_terminal(GlyphTable::for_locale_of(host_));
  }
}

void Console::start_up(std::unique_ptr<Display> display) {
  host_.hold_output(this);
  display_ = std::move(display);
  DisplayGeometry start = display_->geometry();
  // A cursor on the last row starts on the row above it, and the window scrolls one row
  // when the display is first used, so that printing never reaches the last row.
  if (start.cursor_row == start.rows) {
    // Changed before screen_ is made from `start`: with 25 rows, a cursor on row 25 starts on row
    // 24.
    start.cursor_row = start.rows - 1;
    scroll_held_back_ = true;
  }
  screen_.emplace(*display_, start);
}

void Console::use_display() {
  if (display_used_) return;
  display_used_ = true;
  if (!screen_) return;  // redirected mode has no display to take over
  display_->take_over(screen_->grid());
  if (scroll_held_back_) screen_->scroll_window(fill_attribute_);
}

// Callers check screen_ first, since display_ is null in redirected mode.
void Console::use_for_printing() {
  use_display();
  if (!cursor_hidden_) {
    display_->hide_cursor();
    cursor_hidden_ = true;
  }
}

void Console::redraw_if_terminal_changed() {
  TerminalEvents events = host_.terminal_events();
  if ((events.continued || events.resized) && screen_)
    display_->redraw(screen_->cursor_row(), events.continued);
}

void Console::print_text(std::string_view s) {
  redraw_if_terminal_changed();
  if (!screen_) {
    // On the 8-bit output column, 0 reads as 255.
    auto c0 = static_cast<std::uint8_t>(redirected_.column() - 1);
    if (must_start_new_row(c0, kRedirectedWidth, s.size())) redirected_.end_line();
    redirected_.put(s);
    return;
  }
  // An empty string does not take over an unused display; print_line does so itself for its line
  // end.
  if (s.empty()) return;
  use_for_printing();
  if (screen_->must_start_new_row(s.size())) screen_->line_advance(fill_attribute_);
  screen_->show(s, cell_attribute_, fill_attribute_);
}

void Console::print_line(std::string_view s) {
  print_text(s);
  if (!screen_) return redirected_.end_line();
  use_for_printing();
  screen_->line_advance(fill_attribute_);
}

void Console::set_colour(std::optional<int> foreground, std::optional<int> background,
                         std::optional<int> border) {
  auto out_of = [](std::optional<int> value, int last) {
    return value && (*value < 0 || *value > last);
  };
  redraw_if_terminal_changed();
  if (!foreground && !background && !border) raise_error(ErrorNumber::illegal_function_call);
  if (out_of(foreground, 31) || out_of(background, 15) || out_of(border, 15)) {
    raise_error(ErrorNumber::illegal_function_call);
  }
  // Comes before the colours change, so that a held-back scroll fills its new row with the earlier
  // attribute.
  use_display();
  foreground_ = foreground.value_or(foreground_);
  background_ = background.value_or(background_);
  // A terminal shows the standard colours as a VGA display does, and a VGA display keeps
  // its border at 0; only without a display is the border stored.
  if (!screen_) border_ = border.value_or(border_);
  // Foreground 16 to 31 is 0 to 15 with blink, and background 8 to 15 repeats 0 to 7: foreground
  // 20 on background 9 gives 0x80 + 16 + 4 = 0x94.
  int attribute = (foreground_ >= 16 ? 0x80 : 0) + 16 * (background_ % 8) + foreground_ % 16;
  cell_attribute_ = fill_attribute_ = static_cast<Attribute>(attribute);
}

void Console::restore() {
  redraw_if_terminal_changed();
  redirected_.flush();
  if (display_used_ && screen_) {
    display_->give_back(screen_->cursor_row(), screen_->drawn_column());
  }
  // The flag, cleared below, keeps a second restore from giving the terminal back twice.
  if (terminal_taken_) host_.give_terminal_back();
  terminal_taken_ = false;
}

void Console::write_direct(std::string_view text) {
  redraw_if_terminal_changed();
  redirected_.flush();
  if (display_used_ && screen_) {
    display_->write_direct(screen_->cursor_row(), screen_->drawn_column(), text);
  } else {
    host_.write_standard_output(text);
  }
  // Counts CR LF pairs only, going on after both bytes: two pairs move the cursor twice, a lone
  // line feed not at all.
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos;
       at = text.find("\r\n", at + 2)) {
    follow_direct_line_end();
  }
}

void Console::follow_direct_line_end() {
  if (screen_) screen_->follow_direct_line_end();
}

void Console::flush() {
  redirected_.flush();
  if (screen_) display_->flush(screen_->cursor_row(), screen_->drawn_column());
}

void Console::write_out() {
  // flush does not look for terminal events itself; the redraw goes first so that the flush covers
  // it too.
  redraw_if_terminal_changed();
  flush();
}

}  // namespace velko
