#pragma once

#include "runtime/errors/call_site.h"
#include "runtime/errors/error_state.h"
#include "runtime/errors/raise_error.h"

namespace velko {

struct Runtime;

// Arms the error trap with `target`, or disarms it with null. Disarming while the target
// runs ends the run at once with the fatal report of the error that was trapped.
void arm_error_trap(Runtime& rt, ProgramStep target, CallSite at = CallSite::here());

// Notes a raised error and decides what follows it: the first error after the trap is armed,
// raised outside the handler, is trapped, and the trap's target is returned to run next. Any
// other error returns null, and the caller ends the run with the fatal report.
ProgramStep take_error(Runtime& rt, const RunTimeError& error);

}  // namespace velko
