/*
 * Routes a raised error to the program's trap or to the end of the run. The flag in_handler links
 * both functions: take_error sets it when it hands out the target, and while it is set a further
 * error or a disarm is fatal.
 */
#include "runtime/errors/error_trap.h"

#include "runtime/errors/ending.h"
#include "runtime/runtime.h"

namespace velko {

namespace {
constexpr std::uint16_t kFirstUntrappable = 0x100;
}

void arm_error_trap(Runtime& rt, ProgramStep target, CallSite at) {
  ErrorState& e = rt.errors;
  e.call_in_progress = at;
  e.trap_target = target;
  if (!target && e.in_handler) {
    e.in_handler = false;
    fatal_report(rt);
    ending_sequence(rt);
  }
}

ProgramStep take_error(Runtime& rt, ErrorNumber number) {
  ErrorState& e = rt.errors;
  e.current = number_of(number);
  // Trapped errors count too, and later ones never replace the first.
  if (e.first_error == 0) e.first_error = e.current;
  e.location = location_of(e.call_in_progress);
  if (!e.in_handler && e.current < kFirstUntrappable && e.trap_target) {
    e.in_handler = true;
    return e.trap_target;
  }
  e.in_handler = false;
  fatal_report(rt);
  ending_sequence(rt);
}

}  // namespace velko
