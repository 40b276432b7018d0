// The road of a run, and of every failure on it.
//
//   start-up   start_support_layer, then start_run_time (start_up.cc). What start-up cannot
//              get past is raised before the trap can be armed, and so is reported.
//   program    the first step runs; its own first act is arm_error_trap (error_trap.cc),
//              with the error screen as the target.
//   raise      a service that fails calls raise_error (raise_error.cc), which throws a
//              RunTimeError and never returns. As it unwinds to the loop below, the failed
//              statement is abandoned: its intermediate results release their room in the
//              string space, and no file stays selected, since a file is only ever the output
//              target or input source for the length of its statement. Open files stay open.
//              A file operation it passes through names its file in the error; a failed host
//              call gave it the host's reason (host_errors.cc).
//   trap       the loop hands the error to take_error (error_trap.cc), which has note_error
//              (error_note.cc) record the number, the location of the call that failed and,
//              for the run's first error, its file and reason, and decides: the first numbered
//              error after arming, raised outside the handler, is trapped, and its target becomes
//              the next step; the in-handler flag keeps any later error from being trapped.
//   report     for an error that is not trapped, take_error gives no step, and the loop ends
//              the run with end_with_report (ending.cc): the fatal report, written past the
//              console on standard output, and the ending.
//   ending     end_program, a fatal report, and a step that runs off its end reach
//              ending_sequence (ending.cc): close all files (an error there gets its report
//              and the closing goes on with the files still open), the key-wait prompt after
//              a report at a terminal, the console given back, break checking restored, the
//              cause on standard error after a failure; then Host::end_process.
//   exit       the host ends the process with the status: 0, or the run's first error. A
//              host inside a process that goes on (a test's) throws ProcessEnd instead, and
//              the status comes back here.
#include "runtime/run/run_program.h"

#include <optional>

#include "host/host.h"

#include "runtime/errors/raise_error.h"
#include "runtime/run/ending.h"
#include "runtime/run/error_note.h"
#include "runtime/run/error_trap.h"
#include "runtime/run/start_up.h"
#include "runtime/runtime.h"

namespace velko {

int run_program(Host& host, ProgramStep first_step, Remarks remarks) {
  if (std::optional<int> status = start_support_layer(host)) return *status;
  Runtime rt(host);
  rt.run.remarks = remarks;
  ProgramStep step = first_step;
  try {
    try {
      start_run_time(rt);
    } catch (const RunTimeError& error) {
      // The trap is armed only by the program's own steps: nothing is trapped yet.
      note_error(rt, error);
      end_with_report(rt);
    }
    rt.run.in_program = true;
    for (;;) {
      try {
        step(rt);
        // A step that runs off its end ends the run as end_program does.
        rt.errors.current = 0;
        ending_sequence(rt);
      } catch (const RunTimeError& error) {
        step = take_error(rt, error);
        if (!step) end_with_report(rt);
      }
    }
  } catch (const ProcessEnd& end) {
    return end.status;
  }
}

}  // namespace velko
