#pragma once

#include "runtime/errors/error_state.h"
#include "runtime/run_state.h"

namespace velko {

class Host;

// Starts the run-time on `host`, runs the program from `first_step` under the error trap
// and ends it: the host ends the process, or throws ProcessEnd, and its status is returned.
// Before the run-time has started, a failure returns its status at once. `remarks`, when
// given, adds the program's own lines to standard error as the run ends.
int run_program(Host& host, ProgramStep first_step, Remarks remarks = nullptr);

}  // namespace velko
