#pragma once

#include <optional>

#include "runtime/errors/error_number.h"

namespace velko {

// The run-time error for a device failure that the host reports as the error of one of
// its calls (a write-protected or missing medium, an unknown unit, an I/O error), or
// nothing when `host_error` is not a device failure. `on_disk` tells a disk drive from
// another device, for the failures that the two report differently.
std::optional<ErrorNumber> device_failure(int host_error, bool on_disk);

}  // namespace velko
