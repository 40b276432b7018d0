#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/process_host.h"
#include "runtime/errors/error_state.h"

namespace velko {

// The line on standard error that names a failed run's first error and its cause:
//   velko: FILE: run-time error N: MESSAGE (HOST REASON)
// FILE and its ": " are left out when the failure is about no file, and the reason in
// parentheses when the host gave none; an internal failure is "internal error 0xNNNN". Names
// and reasons are printable_name's.
std::string failure_line(std::uint16_t number, const FailureCause& cause, bool utf8);

// The line that tells what a redirected standard output lost of `what` ("the screen"), "" for
// nothing lost:
//   velko: warning: standard output: N bytes of WHAT were lost (HOST REASON)
std::string lost_output_warning(StreamLoss loss, std::string_view what);

}  // namespace velko
