#pragma once

#include <string>

namespace velko {

class EndedRun;

// The program's own remarks on a run, for standard error after the run-time's line: "" or
// whole lines, each ending in a line feed. Called once, as the run ends.
using Remarks = std::string (*)(const EndedRun&);

// What one run notes of itself besides its errors, for its ending: the program's remarks, and
// what start-up found and changed.
struct RunState {
  Remarks remarks = nullptr;          // what the program adds on standard error
  bool output_redirected = false;     // standard output is not a terminal
  bool break_checking_saved = false;  // start-up switched break checking off
  bool in_program = false;            // the program's first step has begun: errors have a location
};

}  // namespace velko
