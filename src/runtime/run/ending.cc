#include "runtime/run/ending.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/host.h"
#include "runtime/errors/message_table.h"
#include "runtime/errors/raise_error.h"
#include "runtime/files/host_errors.h"
#include "runtime/files/typed_spelling.h"
#include "runtime/run/error_note.h"
#include "runtime/runtime.h"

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
  return e.current != 0 && e.current < kFirstStartUpFailure && !e.output_redirected &&
         rt.host.standard_input_is_terminal();
}

void key_wait_prompt(Runtime& rt) {
  write_direct(rt, "\r\n");
  write_direct(rt, message_text(MessageId::hit_any_key));
  rt.host.wait_for_key(kKeyWaitPauseMs);
  write_direct(rt, "\r\n");
}

// The screen is the same for every failure; a line on standard error names the cause, so that
// whoever reads the run's errors (the owner of a cron job or a BBS event, or a script that
// ran many logs at once) learns which file failed and why:
//   velko: FILE: run-time error N: MESSAGE (HOST REASON)
// FILE and its ": " are left out when the failure is about no file, and the reason in
// parentheses when the host gave none; a byte the terminal would act on stands as \xHH. The
// program's remarks follow, after any run.
void state_reason(Runtime& rt) {
  std::string text;
  if (std::uint16_t first = rt.errors.first_error) {
    const FailureCause& cause = rt.errors.first_cause;
    char number[32];
    if (first < kEndOfRunTimeErrors) {
      std::snprintf(number, sizeof number, "run-time error %u", unsigned{first});
    } else {
      std::snprintf(number, sizeof number, "internal error 0x%04X", unsigned{first});
    }
    bool utf8 = rt.host.uses_utf8();
    text = "velko: ";
    if (!cause.file.empty()) text += printable_name(cause.file, utf8) + ": ";
    text += number;
    text += ": ";
    text += message_text(first);
    if (!cause.host_reason.empty()) text += " (" + printable_name(cause.host_reason, utf8) + ")";
    text += "\n";
  }
  if (rt.errors.remarks) text += rt.errors.remarks(rt);
  if (!text.empty()) rt.host.write_standard_error(text);
}

// Printing never fails, and the outputs are whole; but whoever kept the screen in a file is
// told that it is cut, on one line at the very end (after the held screen is written, since a
// standard output on disk takes its bytes only then).
void warn_of_lost_output(Runtime& rt) {
  StreamLoss loss = rt.host.release_standard_streams();
  if (rt.errors.output_redirected)
    rt.host.write_standard_error(lost_output_warning(loss, "the screen"));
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

std::string lost_output_warning(StreamLoss loss, std::string_view what) {
  if (loss.bytes == 0) return {};
  std::string reason(host_reason(loss.error));
  return "velko: warning: standard output: " + std::to_string(loss.bytes) +
         (loss.bytes == 1 ? " byte" : " bytes") + " of " + std::string(what) + " were lost" +
         (reason.empty() ? "" : " (" + reason + ")") + "\n";
}

void write_direct(Runtime& rt, std::string_view text) {
  rt.console.write_direct(text);
}

void fatal_report(Runtime& rt) {
  std::string report = "\r\n";
  report += message_text(rt.errors.current);
  // Before the program's first step there is no point of its code to name.
  if (rt.errors.current < kFirstStartUpFailure && rt.errors.in_program) {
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
  if (rt.errors.break_checking_saved) rt.host.restore_break_checking();
  state_reason(rt);
  warn_of_lost_output(rt);
  rt.host.end_process(exit_status(rt));
  std::abort();  // no host comes back from ending the process
}

}  // namespace velko
