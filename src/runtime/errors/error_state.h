#pragma once

#include <cstdint>
#include <string>

#include "runtime/errors/error_location.h"

namespace velko {

struct Runtime;

// A step of the program: the first step, or the target of the error trap.
using ProgramStep = void (*)(Runtime&);

// What the line on standard error says of a failure beyond its number: the file the
// failing operation was about, as the user knows it, and the host's reason.
struct FailureCause {
  std::string file;
  std::string host_reason;
};

// The error state of one run.
struct ErrorState {
  std::uint16_t current = 0;          // the current error number; 0 for none
  ProgramStep trap_target = nullptr;  // null: the trap is not armed
  bool in_handler = false;            // set while the trap's target runs and while the run ends
  ErrorLocation location;             // where the last raised error struck
  CallSite call_in_progress;          // the program's call into the services under way
  std::uint16_t first_error = 0;      // the first error of the run, for the exit status
  FailureCause first_cause;           // and what it was about
};

}  // namespace velko
