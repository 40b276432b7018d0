#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "host/terminal_host.h"
#include "runtime/console/cell.h"
#include "runtime/console/display.h"
#include "runtime/console/redirected_output.h"
#include "runtime/console/screen_writer.h"

namespace velko {

// The text console: print text, print line and set colour. In screen mode it keeps a grid
// of cells and draws it on a display; in redirected mode (standard output is not a
// terminal that can place its cursor) it writes the printed bytes to standard output.
// What it draws or writes is held back in large pieces, and handed to the host whenever the
// host is about to wait; a terminal given back and taken again, or resized, is drawn anew
// from the grid at the next print or wait.
class Console final : public HeldOutput {
 public:
  explicit Console(TerminalHost& host);
  ~Console() override;
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // When standard output is a terminal the run takes it over for its length: screen mode on
  // it when it can place its cursor, redirected mode otherwise. Writes nothing.
  void start_up();
  // Screen mode on `display`.
  void start_up(std::unique_ptr<Display> display);
  // In redirected mode every line end is a line feed alone, as Linux text has it; screen mode
  // is drawn as it is.
  void end_redirected_lines_with_line_feeds() { redirected_.end_lines_with_line_feeds(); }

  // Shows `s`; the next print goes on after its last byte. A string that does not fit in
  // the rest of the row starts on the next one.
  void print_text(std::string_view s);
  // print_text, then one end of line.
  void print_line(std::string_view s);
  // Sets the colours for what is printed from now on; an absent argument keeps its colour.
  // Raises 5 when none is given or one is out of range, and then changes nothing.
  void set_colour(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                  std::optional<int> border = std::nullopt);
  // Gives the display back with the cursor shown where printing left it (nothing there when
  // the display was never used), and the terminal's settings as start-up found them.
  void restore();

  // Writes `text` to standard output past the console (the fatal report), after everything
  // printed; the cursor then follows each of its line ends.
  void write_direct(std::string_view text);
  // After each line end of such bytes: the cursor as a line advance leaves it, without a scroll.
  void follow_direct_line_end();
  // Writes out everything printed so far.
  void flush();
  // The host is about to wait: the terminal is brought up to date and everything printed
  // written out.
  void write_out() override;

  const ScreenWriter* screen() const { return screen_ ? &*screen_ : nullptr; }
  bool display_used() const { return display_used_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  int border() const { return border_; }
  Attribute cell_attribute() const { return cell_attribute_; }
  Attribute fill_attribute() const { return fill_attribute_; }

 private:
  void use_display();
  void use_for_printing();
  // Draws the screen anew when the terminal was given back and taken again, or resized.
  void redraw_if_terminal_changed();

  TerminalHost& host_;
  std::unique_ptr<Display> display_;
  std::optional<ScreenWriter> screen_;
  RedirectedOutput redirected_;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  Attribute cell_attribute_ = kStartAttribute;
  Attribute fill_attribute_ = kStartAttribute;
  bool display_used_ = false;
  bool scroll_held_back_ = false;
  bool cursor_hidden_ = false;
  bool terminal_taken_ = false;
};

}  // namespace velko
