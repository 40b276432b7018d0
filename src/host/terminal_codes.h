#pragma once

#include <string>

namespace velko {

// The control sequences of one kind of terminal. Rows and columns count from 1; colours
// are ANSI colour numbers (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan,
// 7 white, 8 to 15 their bright forms). A capability the terminal lacks gives "".
class TerminalCodes {
 public:
  virtual ~TerminalCodes() = default;

  virtual bool can_place_cursor() const = 0;
  // Whether erasing fills with the current background colour.
  virtual bool erases_with_background() const = 0;
  virtual int colours() const = 0;

  virtual std::string cursor_to(int row, int column) const = 0;
  virtual std::string scroll_region(int top, int bottom) const = 0;
  // The whole screen as the scroll region, whatever its size now; `rows` is the size as last
  // known, for a terminal that cannot be told "all of it".
  virtual std::string whole_screen_region(int rows) const = 0;
  virtual std::string foreground(int colour) const = 0;
  virtual std::string background(int colour) const = 0;
  virtual std::string reset_attributes() const = 0;
  virtual std::string blink() const = 0;
  virtual std::string bold() const = 0;
  virtual std::string hide_cursor() const = 0;
  virtual std::string show_cursor() const = 0;
  virtual std::string autowrap_off() const = 0;
  virtual std::string autowrap_on() const = 0;
  // Whether the terminal wraps late (terminfo's am with xenl): a character written in the last
  // column leaves the cursor there, and only the next character shown goes to the next row.
  virtual bool wraps_late() const = 0;
  virtual std::string erase_to_end_of_line() const = 0;
  virtual std::string scroll_forward() const = 0;  // at the bottom of the region: scrolls it
  // The cursor's row out, the rows below it up one; a blank row in, the rows below it down one.
  virtual std::string delete_line() const = 0;
  virtual std::string insert_line() const = 0;
  virtual std::string bell() const = 0;
  // The request for the cursor's position.
  virtual std::string cursor_query() const = 0;
};

}  // namespace velko
