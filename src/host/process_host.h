#pragma once

// The host's face for the process: its arguments, its start and its end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/standard_output.h"

namespace velko {

// The host's version, as start-up checks it.
struct HostVersion {
  int major = 0;
  int minor = 0;
};

// A failure of the layer that sets up the stack and the arithmetic support, before the
// run-time has started.
enum class SupportFault { none, stack_overflow, floating_point_not_loaded, integer_divide_by_zero };

// What end_process throws in a host that runs the program inside a process that goes on (a
// test's), to be caught where the run began.
struct ProcessEnd {
  int status;
};

// What standard output could not take over the run: the bytes lost, and the errno of the
// first refusal.
struct StreamLoss {
  std::uint64_t bytes = 0;
  int error = 0;
};

// What start-up and the ending ask of the process: its arguments, its standard input and
// error, the state it starts in and how it ends.
class ProcessHost : public virtual StandardOutput {
 public:
  virtual std::vector<std::string> arguments() = 0;  // after the program name
  virtual bool standard_input_is_terminal() = 0;
  // Bytes for standard error, all of them, as write_standard_output takes its own.
  virtual void write_standard_error(std::string_view bytes) = 0;
  // Writes what is held for a standard output on disk, once the run's files are all closed,
  // and from then on writes both streams at once; answers what standard output has lost over
  // the whole run. A closed pipe loses nothing: whoever read it wants no more.
  virtual StreamLoss release_standard_streams() = 0;

  virtual HostVersion version() = 0;
  virtual SupportFault support_fault() = 0;
  // The bytes of memory the program's data area gets: at most 65,536.
  virtual std::size_t data_area() = 0;
  // Ends the process with exit status `status`, once the run has given back what it changed;
  // a host whose process must go on throws ProcessEnd instead.
  [[noreturn]] virtual void end_process(int status) = 0;
  // Keyboard break requests (the terminal's interrupt and quit keys) are ignored from now
  // on, until restore_break_checking puts back what was there before where that outlives the
  // process; the ending calls it just before end_process.
  virtual void switch_break_checking_off() = 0;
  virtual void restore_break_checking() = 0;
  // After a pause of `pause_ms`, throws away every key typed so far and waits for one more,
  // which is not echoed and is read whole (all the bytes of an arrow or function key); any
  // key ends the wait, the interrupt, quit, suspend and flow-control keys included.
  virtual void wait_for_key(int pause_ms) = 0;
};

}  // namespace velko
