#pragma once

#include <string_view>

#include "runtime/errors/call_site.h"

namespace velko {

struct Runtime;

// Ends the run as a program's last step does: no error is current any more.
[[noreturn]] void end_program(Runtime& rt, CallSite at = CallSite::here());

// Closes every file, restores the console and has the host end the process with the run's
// exit status.
// An error while the files are closed gives a fatal report, and the closing goes on.
[[noreturn]] void ending_sequence(Runtime& rt);

// Reports the current error on standard output, with the location of the call it struck.
void fatal_report(Runtime& rt);

// Ends the run after an error that is not trapped: its fatal report, then the ending.
[[noreturn]] void end_with_report(Runtime& rt);

// Writes `text` straight to standard output, past the console, whose cursor then follows
// each line end as a line advance would move it, without scrolling.
void write_direct(Runtime& rt, std::string_view text);

// The exit status of a run that ends now: 0 after a run without errors, else the number of
// its first error (1 for an identifier of an internal failure).
int exit_status(const Runtime& rt);

}  // namespace velko
