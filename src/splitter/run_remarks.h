#pragma once

#include <string>

namespace velko {

class EndedRun;

// What velko adds on standard error after the run-time's line, as the run ends: at most one
// hint, "velko: hint: ...", where the user can remove the cause of the failure, and a
// warning, "velko: warning: LOG: ...", after any run whose log has line ends without a
// carriage return. Each is said only where it is true of the run.
std::string run_remarks(const EndedRun& run);

}  // namespace velko
