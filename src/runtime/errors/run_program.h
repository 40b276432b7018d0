#pragma once

#include "runtime/errors/error_state.h"

namespace velko {

class Host;

// Starts the run-time on `host`, runs the program from `first_step` under the error trap
// and ends it; returns the exit status.
int run_program(Host& host, ProgramStep first_step);

}  // namespace velko
