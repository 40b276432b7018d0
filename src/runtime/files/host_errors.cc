#include "runtime/files/host_errors.h"

#include <cerrno>

#include "runtime/errors/device_failure.h"

namespace velko {

ErrorNumber open_error(int host_error, FileMode mode) {
  bool input = mode == FileMode::input;
  if (auto failure = device_failure(host_error, true)) return *failure;
  switch (host_error) {
    case ENOENT:
      return input ? ErrorNumber::file_not_found : ErrorNumber::too_many_files;
    case ENOTDIR:
      return ErrorNumber::path_not_found;
    case EACCES:
    case EPERM:
    case EISDIR:
      return ErrorNumber::path_file_access_error;
    case EBUSY:  // the nearest the host comes to a sharing violation
    case ETXTBSY:
      return ErrorNumber::permission_denied;
    default:  // too many open files among them
      return input ? ErrorNumber::file_not_found : ErrorNumber::too_many_files;
  }
}

ErrorNumber create_error(int host_error) {
  // A full directory or disk refuses the new entry.
  if (host_error == ENOSPC || host_error == EDQUOT) return ErrorNumber::too_many_files;
  return open_error(host_error, FileMode::output);
}

std::optional<ErrorNumber> listing_error(int host_error) {
  switch (host_error) {
    case ENOENT:
    case ENOTDIR:
      return ErrorNumber::path_not_found;
    case EACCES:
    case EPERM:
      // A directory the user may search but not list: the name cannot be found, and the
      // truth is that access was refused.
      return ErrorNumber::path_file_access_error;
    default:
      return std::nullopt;
  }
}

ErrorNumber read_error(int host_error, bool on_disk) {
  if (auto failure = device_failure(host_error, on_disk)) return *failure;
  if (host_error == EBUSY || host_error == ETXTBSY) return ErrorNumber::permission_denied;
  return ErrorNumber::path_file_access_error;
}

ErrorNumber write_error(int host_error, bool on_disk) {
  if (is_full(host_error)) return on_disk ? ErrorNumber::disk_full : ErrorNumber::device_io_error;
  return read_error(host_error, on_disk);
}

bool is_full(int host_error) {
  return host_error == 0 || host_error == ENOSPC || host_error == EDQUOT || host_error == EFBIG ||
         host_error == EPIPE;
}

}  // namespace velko
