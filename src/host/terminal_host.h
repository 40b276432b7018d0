#pragma once

// The host's face for the terminal on standard output, which the console alone uses.

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/answer_span.h"
#include "host/standard_output.h"
#include "host/terminal_codes.h"

namespace velko {

// The size of the terminal on standard output; 0 for what is not known.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

// What happened to the terminal, by signals, since the host was last asked: the run was
// stopped and has gone on (Ctrl-Z and fg, or SIGSTOP and SIGCONT), or the size changed.
struct TerminalEvents {
  bool continued = false;
  bool resized = false;
};

// Output that the run-time gathers before it writes it to the host. The host has it written
// out before each call that may wait (an open, a read or write of anything but a regular file,
// the key wait) and again whenever a signal wakes such a wait, so that a person at the
// terminal sees what has been printed, drawn anew after a resume or a resize. The host
// calls it from the run's own flow, never from a signal handler, and never from within
// write_standard_output.
class HeldOutput {
 public:
  virtual ~HeldOutput() = default;
  // Brings what is held up to date and writes it to standard output.
  virtual void write_out() = 0;
};

// What the console asks of the terminal on standard output, and of standard output itself.
class TerminalHost : public virtual StandardOutput {
 public:
  virtual TerminalSize terminal_size() = 0;
  // Its control sequences, from what TERM names; ANSI ones for a kind the host does not know.
  virtual std::unique_ptr<TerminalCodes> terminal_codes() = 0;
  // Whether the locale's character set is UTF-8.
  virtual bool uses_utf8() = 0;
  // Each character as the locale's character set writes it in one column of the terminal;
  // "" for a character it has no such form for.
  virtual std::vector<std::string> in_locale(std::span<const char32_t> characters) = 0;
  // From console start-up to the ending the terminal is the run's: typed keys are neither
  // echoed nor acted on (the interrupt and quit keys included) and stay in its input for
  // whoever reads it next, edited by its own line editing; Ctrl-Z gives it back for as long as
  // the run is stopped.
  virtual void take_terminal() = 0;
  // Puts every setting back as take_terminal found it.
  virtual void give_terminal_back() = 0;
  virtual TerminalEvents terminal_events() = 0;
  // Sends `query` to the terminal and returns its answer, found by `find` among whatever else
  // comes (keys typed ahead, which go back to the terminal's input), waiting at most
  // `timeout_ms`; "" when there is no answer in time. An answer that comes later is taken out
  // of the input before the key wait and before the terminal is given back, waited for a
  // little longer there, and is never taken for the key.
  virtual std::string ask_terminal(std::string_view query, FindAnswer find, int timeout_ms) = 0;
  // The bytes that put the terminal's display back, should the run be stopped or ended by a
  // signal before the console has given the terminal back itself; "" once it has.
  virtual void set_terminal_restore(std::string_view bytes) = 0;
  // The output to have written out before each wait (null for none).
  virtual void hold_output(HeldOutput* output) = 0;
};

}  // namespace velko
