/*
 * Answers with fixed strings, but for the four sequences that carry numbers; it keeps no state and
 * writes nothing itself, so the caller has to send the bytes.
 */
#pragma once

#include "host/terminal_codes.h"

namespace velko {

// The sequences of an ANSI (ECMA-48) terminal with 16 colours, for a terminal whose kind
// the host does not know.
class AnsiCodes : public TerminalCodes {
 public:
  bool can_place_cursor() const override { return true; }
  bool erases_with_background() const override { return true; }
  int colours() const override { return 16; }
  std::string cursor_to(int row, int column) const override;
  std::string scroll_region(int top, int bottom) const override;
  // With no parameters the margins go back to the full screen, so the argument is not needed.
  std::string whole_screen_region(int) const override { return "\033[r"; }
  std::string foreground(int colour) const override;
  std::string background(int colour) const override;
  // A missing parameter counts as 0, which ends colours, blink and bold together.
  std::string reset_attributes() const override { return "\033[m"; }
  std::string blink() const override { return "\033[5m"; }
  std::string bold() const override { return "\033[1m"; }
  std::string hide_cursor() const override { return "\033[?25l"; }
  std::string show_cursor() const override { return "\033[?25h"; }
  std::string autowrap_off() const override { return "\033[?7l"; }
  std::string autowrap_on() const override { return "\033[?7h"; }
  bool wraps_late() const override { return false; }  // not known of a terminal of unknown kind
  std::string erase_to_end_of_line() const override { return "\033[K"; }
  // Scrolls only with the cursor on the region's bottom line; above it, the cursor just moves
  // down.
  std::string scroll_forward() const override { return "\n"; }
  std::string delete_line() const override { return "\033[M"; }
  std::string insert_line() const override { return "\033[L"; }
  std::string bell() const override { return "\a"; }
  // The reply, ESC [ row ; column R, arrives among the typed input.
  std::string cursor_query() const override { return "\033[6n"; }
};

}  // namespace velko
