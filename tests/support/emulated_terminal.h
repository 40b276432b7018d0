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
namespace velko::testing {

// The kinds of terminal checked: the ANSI fallback, then terminfo entries with and without
// background-colour erase, with 8 or 256 colours, and one without a scroll region (the
// terminfo entry "ansi"). Loaded once.
inline constexpr int kTerminalKinds = 6;
const char* terminal_kind_name(int index);
const TerminalCodes& terminal_kind(int index);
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

}  // namespace velko::testing
