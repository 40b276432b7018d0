#pragma once

#include <optional>

#include "runtime/errors/error_number.h"
#include "runtime/files/file_mode.h"

namespace velko {

// How the errors of the host's file calls read as run-time errors.

ErrorNumber open_error(int host_error, FileMode mode);
ErrorNumber create_error(int host_error);
// For a listing of a directory that a name is looked up in; nothing for a refusal that is
// better left to the open, which meets it again and reports it as its own.
std::optional<ErrorNumber> listing_error(int host_error);
ErrorNumber read_error(int host_error, bool on_disk);
// For a write, a truncation or a close that the host refused.
ErrorNumber write_error(int host_error, bool on_disk);
// Whether a write that stopped early stopped because the medium is full (or, on a
// character device, because the reader went away).
bool is_full(int host_error);

}  // namespace velko
