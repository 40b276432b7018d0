#pragma once

#include <optional>
#include <string_view>

#include "runtime/standard_error/program_line.h"

namespace velko {

class ProcessHost;

// How a start without memory for the run-time ends, as start-up's own failure "Out of memory"
// (0x9802) ends: its line on standard error and its status. Ready before any memory is needed,
// for where memory runs out before that failure can be raised.
inline constexpr FixedProgramLine kLackOfMemory("internal error 0x9802: Out of memory\n");
inline constexpr std::string_view kLackOfMemoryLine = kLackOfMemory.view();
inline constexpr int kLackOfMemoryStatus = 1;
struct Runtime;

// The layer below the run-time, first of all: nothing when it starts, else the exit status of
// a run that cannot begin (1 for a host too old to be told anything, 255 after the support
// layer's own message). Once it has started, shows the text of an environment entry NO87=.
std::optional<int> start_support_layer(ProcessHost& host);

// The run-time's own start-up, in this order: host version 2.10 or later, the console, the
// data area, the redirection flag of standard output (standard input is asked only when a key
// wait needs it), break checking off, the string space. Raises what it cannot get past; the
// trap is not armed yet, so that ends the run with its report.
void start_run_time(Runtime& rt);

}  // namespace velko
