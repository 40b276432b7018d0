#pragma once

#include "runtime/errors/call_site.h"

#include "runtime/errors/error_number.h"
#include "runtime/errors/error_state.h"

namespace velko {

struct Runtime;

// Arms the error trap with `target`, or disarms it with null. Disarming while the target
// runs ends the run at once with the fatal report of the error that was trapped.
void arm_error_trap(Runtime& rt, ProgramStep target, CallSite at = CallSite::here());

// Takes a raised error: the first error after the trap is armed is trapped, and the trap's
// target is returned to run next; any other error ends the run with the fatal report.
ProgramStep take_error(Runtime& rt, ErrorNumber number);

}  // namespace velko
