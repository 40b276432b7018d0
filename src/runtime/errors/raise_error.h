#pragma once

#include <string>
#include <string_view>

#include "runtime/errors/error_number.h"

namespace velko {

// What raise_error throws. Only the error trap catches it: nothing in the run-time
// catches it to carry on, so a raised error never returns to the operation that raised it.
// A file operation that it passes through names its file in it on the way out, so the trap
// learns which file the failure was about.
struct RunTimeError {
  ErrorNumber number;
  std::string file;         // the file as the user knows it; empty when no file is named
  std::string host_reason;  // the host's own words for a failed host call; else empty

  // Names `name` as the file, unless an operation nearer the failure named one already.
  void about(std::string_view name) {
    if (file.empty()) file = name;
  }
};

// A host call's failure as the run-time reports it: the error it reads as, and the host's
// reason, in the host's words (empty for a failure without one, such as a short write).
struct HostFailure {
  ErrorNumber number;
  std::string_view reason;
};

// The one way a run-time service reports a failure.
[[noreturn]] void raise_error(ErrorNumber number);
// The same for a failure that a host call reported: its reason goes with the error.
[[noreturn]] void raise_error(HostFailure failure);

}  // namespace velko
