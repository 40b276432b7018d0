#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/file_host.h"
#include "host/process_host.h"
#include "runtime/errors/error_state.h"
#include "runtime/run_options.h"

namespace velko {

struct Runtime;

// What the program's remarks are told of a run as it ends: its first error and that error's
// cause, what it ran with, and the two faces of the host they look through: the disk, and the
// process's arguments and environment. Nothing of the run's insides.
class EndedRun {
 public:
  explicit EndedRun(Runtime& rt) : rt_(rt) {}

  std::uint16_t first_error() const;  // 0 after a run without errors
  const FailureCause& first_cause() const;
  const RunOptions& options() const;
  // The program's command tail, as the user typed it.
  const std::string& command_tail() const;
  // The name by which the user knows a file that the program names `spelled`, as the line of a
  // failure names it.
  std::string known_name(std::string_view spelled) const;
  // The name of the first file closed that held a line feed after no carriage return; "" for
  // none.
  const std::string& file_with_bare_line_feeds() const;
  // Whether the terminal's locale is UTF-8: which bytes of a name stand escaped.
  bool utf8() const;

  FileHost& files() const;
  ProcessHost& process() const;

 private:
  Runtime& rt_;
};

}  // namespace velko
