/*
 * Keeps the trap's target and the in-handler flag in the error state, where together they decide
 * whether a raised error yields a next step.
 */
#include "runtime/run/error_trap.h"

#include "runtime/run/ending.h"
#include "runtime/run/error_note.h"
#include "runtime/runtime.h"

namespace velko {

void arm_error_trap(Runtime& rt, ProgramStep target, CallSite at) {
  ErrorState& e = rt.errors;
  e.call_in_progress = at;
  e.trap_target = target;
  if (!target && e.in_handler) {
    e.in_handler = false;
    end_with_report(rt);
  }
}

ProgramStep take_error(Runtime& rt, const RunTimeError& error) {
  // Noted first, because the test below reads the current number that this sets.
  note_error(rt, error);
  ErrorState& e = rt.errors;
  if (e.in_handler || e.current >= kEndOfRunTimeErrors || !e.trap_target) {
    e.in_handler = false;
    return nullptr;
  }
  e.in_handler = true;
  return e.trap_target;
}

}  // namespace velko
