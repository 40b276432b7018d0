#include "runtime/run/ending.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host.h"
#include "runtime/errors/message_table.h"
#include "runtime/errors/raise_error.h"
#include "runtime/run/ended_run.h"
#include "runtime/run/error_note.h"
#include "runtime/runtime.h"
#include "runtime/standard_error/failure_line.h"

namespace velko {
namespace {

constexpr std::string_view kModuleName = "VELKO   ";  // eight bytes, blanks included

std::string hex4(std::uint16_t value) {
  char digits[5];
  std::snprintf(digits, sizeof digits, "%04X", value);
  return digits;
}

std::string location_text(const ErrorLocation& at) {
  std::string text(message_text(MessageId::in));
  text += message_text(MessageId::line);
  text += message_text(MessageId::no_line_number_in);
  text += message_text(MessageId::module);
  text += kModuleName;
  text += message_text(MessageId::at_address);
  return text + hex4(at.segment) + ":" + hex4(at.offset);
}

// The pause before the prompt forgets the keys typed so far.
constexpr int kKeyWaitPauseMs = 100;

// Standard input is asked about only here, where the answer is needed: what it is does not
// change while the run goes on.
bool prompts_for_key(Runtime& rt) {
  const ErrorState& e = rt.errors;
  return e.current != 0 && e.current < kFirstStartUpFailure && !rt.run.output_redirected &&
         rt.host.standard_input_is_terminal();
}

void key_wait_prompt(Runtime& rt) {
  write_direct(rt, "\r\n");
  write_direct(rt, message_text(MessageId::hit_any_key));
  rt.host.wait_for_key(kKeyWaitPauseMs);
  write_direct(rt, "\r\n");
}

// The screen is the same for every failure; a line on standard error names the cause, so that
// whoever reads the run's errors (the owner of a cron job or a BBS event, or a script that ran
// many logs at once) learns which file failed and why. The program's remarks follow, after any
// run.
void state_reason(const EndedRun& run, Remarks remarks) {
  std::string text;
  if (std::uint16_t first = run.first_error()) {
    text = failure_line(first, run.first_cause(), run.utf8());
  }
  if (remarks) text += remarks(run);
  if (!text.empty()) run.process().write_standard_error(text);
}

// Printing never fails, and the outputs are whole; but whoever kept the screen in a file is
// told that it is cut, on one line at the very end (after the held screen is written, since a
// standard output on disk takes its bytes only then).
void warn_of_lost_output(ProcessHost& process, bool output_redirected) {
  StreamLoss loss = process.release_standard_streams();
  if (output_redirected) process.write_standard_error(lost_output_warning(loss, "the screen"));
}

// An error while the files close is never trapped now: it gets its report, and the closing
// goes on with the files that are still open. Each file leaves the table before its error is
// raised, so the loop ends.
void close_every_file(Runtime& rt) {
  for (;;) {
    try {
      rt.files.close_all_files();
      return;
    } catch (const RunTimeError& error) {
      note_error(rt, error);
      fatal_report(rt);
    }
  }
}

}  // namespace

void write_direct(Runtime& rt, std::string_view text) {
  rt.console.write_direct(text);
}

void fatal_report(Runtime& rt) {
  std::string report = "\r\n";
  report += message_text(rt.errors.current);
  // Before the program's first step there is no point of its code to name.
  if (rt.errors.current < kFirstStartUpFailure && rt.run.in_program) {
    report += location_text(rt.errors.location);
  }
  report += "\r\n";
  write_direct(rt, report);
}

int exit_status(const Runtime& rt) {
  std::uint16_t first = rt.errors.first_error;
  return first < kEndOfRunTimeErrors ? first : 1;
}

void end_program(Runtime& rt, CallSite at) {
  rt.errors.call_in_progress = at;
  rt.errors.current = 0;
  ending_sequence(rt);
}

void end_with_report(Runtime& rt) {
  fatal_report(rt);
  ending_sequence(rt);
}

void ending_sequence(Runtime& rt) {
  rt.errors.in_handler = true;
  close_every_file(rt);
  if (prompts_for_key(rt)) key_wait_prompt(rt);
  // Only what start-up changed is put back.
  rt.console.restore();
  if (rt.run.break_checking_saved) rt.host.restore_break_checking();
  state_reason(EndedRun(rt), rt.run.remarks);
  warn_of_lost_output(rt.host, rt.run.output_redirected);
  rt.host.end_process(exit_status(rt));
  std::abort();  // no host comes back from ending the process
}

}  // namespace velko
