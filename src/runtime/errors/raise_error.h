#pragma once

#include "runtime/errors/error_number.h"

namespace velko {

// What raise_error throws. Only the error trap catches it: nothing in the run-time
// catches it to carry on, so a raised error never returns to the operation that raised it.
struct RunTimeError {
  ErrorNumber number;
};

// The one way a run-time service reports a failure.
[[noreturn]] void raise_error(ErrorNumber number);

}  // namespace velko
