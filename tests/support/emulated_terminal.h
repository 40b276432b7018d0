#pragma once

#include <vterm.h>

#include <memory>
#include <string>
#include <string_view>

#include "host/terminal_codes.h"
#include "runtime/console/console.h"
#include "runtime/console/terminal_display.h"
#include "support/fake_host.h"

// A console drawing on the terminal display, whose output goes into a real terminal emulator
// (libvterm), so that the emulator's screen can be held against the console's own grid.
namespace velko::test_support {

// The kinds of terminal checked: the ANSI fallback, then terminfo entries with and without
// background-colour erase, with 8 or 256 colours, and one without a scroll region (the
// terminfo entry "ansi"). Loaded once.
inline constexpr int kTerminalKinds = 6;
const char* terminal_kind_name(int index);
const TerminalCodes& terminal_kind(int index);
// A terminal's sequences, loaded once and lent to each display: every call goes to `codes`,
// which outlive it. A test that alters a few of them derives from it.
class LentCodes : public TerminalCodes {
 public:
  explicit LentCodes(const TerminalCodes& codes) : codes_(codes) {}
  bool can_place_cursor() const override { return codes_.can_place_cursor(); }
  bool erases_with_background() const override { return codes_.erases_with_background(); }
  int colours() const override { return codes_.colours(); }
  std::string cursor_to(int row, int column) const override {
    return codes_.cursor_to(row, column);
  }
  std::string scroll_region(int top, int bottom) const override {
    return codes_.scroll_region(top, bottom);
  }
  std::string whole_screen_region(int rows) const override {
    return codes_.whole_screen_region(rows);
  }
  std::string foreground(int colour) const override { return codes_.foreground(colour); }
  std::string background(int colour) const override { return codes_.background(colour); }
  std::string reset_attributes() const override { return codes_.reset_attributes(); }
  std::string blink() const override { return codes_.blink(); }
  std::string bold() const override { return codes_.bold(); }
  std::string hide_cursor() const override { return codes_.hide_cursor(); }
  std::string show_cursor() const override { return codes_.show_cursor(); }
  std::string autowrap_off() const override { return codes_.autowrap_off(); }
  std::string autowrap_on() const override { return codes_.autowrap_on(); }
  bool wraps_late() const override { return codes_.wraps_late(); }
  std::string erase_to_end_of_line() const override { return codes_.erase_to_end_of_line(); }
  std::string scroll_forward() const override { return codes_.scroll_forward(); }
  std::string delete_line() const override { return codes_.delete_line(); }
  std::string insert_line() const override { return codes_.insert_line(); }
  std::string bell() const override { return codes_.bell(); }
  std::string cursor_query() const override { return codes_.cursor_query(); }

 private:
  const TerminalCodes& codes_;
};

// A display's own handle on codes that outlive it.
std::unique_ptr<TerminalCodes> lend(const TerminalCodes& codes);

// A real terminal emulator (libvterm) of a given size, fed bytes as a terminal receives them.
class TerminalEmulator {
 public:
  TerminalEmulator(int columns, int rows);
  ~TerminalEmulator();
  TerminalEmulator(const TerminalEmulator&) = delete;
  TerminalEmulator& operator=(const TerminalEmulator&) = delete;

  void feed(std::string_view bytes);
  void resize(int columns, int rows);
  VTermScreenCell cell_at(int row, int column) const;
  // The text of row `row`, without trailing blanks; '?' for a character outside ASCII.
  std::string row_text(int row) const;
  // The cursor: "row,column shown" or "row,column hidden".
  std::string cursor() const;
  int columns() const { return columns_; }
  int rows() const { return rows_; }

 private:
  int columns_;
  int rows_;
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
};

// Where a terminal of `rows` by `columns` must show the console's cursor once the console has
// given it back, in the form of cursor(): the row, the drawn column, "shown".
std::string cursor_shown_for(const Console& console, int rows = 255, int columns = 255);

class EmulatedTerminal {
 public:
  EmulatedTerminal(std::unique_ptr<TerminalCodes> codes, const TerminalOptions& options);
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  Console& console() { return console_; }
  FakeHost& host() { return host_; }
  // Everything the display has written, fed to the emulator.
  void sync();
  // The terminal takes a new size, as a window does, and the host notes it as SIGWINCH would.
  void resize(int columns, int rows);
  // Bytes that reach the terminal past the console, as a shell's while the run is stopped.
  void scribble(std::string_view bytes) { emulator_.feed(bytes); }
  std::string row_text(int row) const { return emulator_.row_text(row); }
  // The first cell where the emulator's screen differs from the console's grid, or "", from
  // grid row `from` on; beyond the grid's width the terminal must show blanks. A terminal
  // shorter than the grid shows the grid's rows that end at the cursor's row.
  std::string difference(int from = 1) const;
  // The first cell of the rows in view past the grid's columns that shows a colour of its
  // own, or "": there the terminal's own blanks are expected.
  std::string colour_past_the_grid() const;
  std::string cursor() const { return emulator_.cursor(); }
  std::size_t bytes_written() const { return host_.standard_output().size(); }

 private:
  FakeHost host_;
  Console console_{host_};
  int width_;
  int rows_;
  TerminalEmulator emulator_;
  std::size_t fed_ = 0;
};

}  // namespace velko::test_support
