#pragma once

#include "runtime/errors/raise_error.h"

namespace velko {

struct Runtime;

// Notes a raised error in the error state: its number and the location of the call it struck.
// The run's first error keeps its cause for the line on standard error: a failure outside
// every file operation (a summary that outgrows the string space) is about the file being read.
void note_error(Runtime& rt, const RunTimeError& error);

}  // namespace velko
