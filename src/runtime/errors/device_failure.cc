/*
 * Sorts errno values into run-time errors with one switch, where on_disk matters only for the two
 * medium errors.
 */
#include "runtime/errors/device_failure.h"

#include <cerrno>

namespace velko {

std::optional<ErrorNumber> device_failure(int host_error, bool on_disk) {
  switch (host_error) {
    case EROFS:  // write-protected
      return ErrorNumber::permission_denied;
    case ENXIO:  // unknown unit
    case ENODEV:
      return ErrorNumber::device_unavailable;
    // Off a disk this gives the same number as ETIMEDOUT, so the result alone no longer tells the
    // two apart.
    case ENOMEDIUM:  // not ready
      return on_disk ? ErrorNumber::disk_not_ready : ErrorNumber::device_timeout;
    case ETIMEDOUT:
      return ErrorNumber::device_timeout;
    case EMEDIUMTYPE:  // unknown media
      return on_disk ? ErrorNumber::disk_media_error : ErrorNumber::device_io_error;
    case EIO:
      return ErrorNumber::device_io_error;
    default:
      return std::nullopt;
  }
}

}  // namespace velko
