#include "runtime/errors/start_up.h"

#include "runtime/errors/ending.h"
#include "runtime/errors/error_trap.h"
#include "runtime/errors/raise_error.h"
#include "runtime/runtime.h"

namespace velko {

int run_program(Host& host, ProgramStep first_step) {
  Runtime rt(host);
  rt.console.start_up();
  ProgramStep step = first_step;
  try {
    for (;;) {
      try {
        step(rt);
        // A step that runs off its end ends the run as end_program does.
        rt.errors.current = 0;
        ending_sequence(rt);
      } catch (const RunTimeError& error) {
        step = take_error(rt, error.number);
      }
    }
  } catch (const ProgramExit& exit) {
    return exit.status;
  }
}

}  // namespace velko
