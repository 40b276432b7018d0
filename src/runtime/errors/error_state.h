#pragma once

#include <cstdint>

#include "runtime/errors/error_location.h"

namespace velko {

struct Runtime;

// A step of the program: the first step, or the target of the error trap.
using ProgramStep = void (*)(Runtime&);

// The error state of one run.
struct ErrorState {
  std::uint16_t current = 0;          // the current error number; 0 for none
  ProgramStep trap_target = nullptr;  // null: the trap is not armed
  bool in_handler = false;            // set while the trap's target runs and while the run ends
  ErrorLocation location;             // where the last raised error struck
  CallSite call_in_progress;          // the program's call into the services under way
  std::uint16_t first_error = 0;      // the first error of the run, for the exit status
  bool output_redirected = false;     // standard output is not a terminal
  bool break_checking_saved = false;  // start-up switched break checking off
  bool in_program = false;            // the program's first step has begun: errors have a location
};

}  // namespace velko
