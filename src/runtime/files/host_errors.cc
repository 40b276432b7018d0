#include "runtime/files/host_errors.h"

#include <cerrno>
#include <cstring>

#include "host/file_host.h"

namespace velko {
namespace {

// A failure below the file level: a write-protected or missing medium, an unknown unit, an I/O
// error. Each reads as the run-time error a critical error of its kind gives; a disk and
// another device differ for a missing or unknown medium.
std::optional<ErrorNumber> device_failure(int host_error, bool on_disk) {
  switch (host_error) {
    case EROFS:  // write-protected
      return ErrorNumber::permission_denied;
    case ENXIO:  // unknown unit
    case ENODEV:
      return ErrorNumber::device_unavailable;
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

// The nearest the host comes to a sharing or lock violation.
bool is_in_use(int host_error) {
  return host_error == EBUSY || host_error == ETXTBSY;
}

ErrorNumber read_error_number(int host_error, bool on_disk) {
  if (auto failure = device_failure(host_error, on_disk)) return *failure;
  if (is_in_use(host_error)) return ErrorNumber::permission_denied;
  return ErrorNumber::path_file_access_error;
}

// The host's reason in its own words: the C library's text for the error, the same in every
// locale, so that a script reading the line meets one spelling. A short write has no error,
// and so no reason.
HostFailure failure(ErrorNumber number, int host_error) {
  return {number, host_reason(host_error)};
}

ErrorNumber open_error_number(int host_error, FileMode mode) {
  bool input = mode == FileMode::input;
  if (auto failure = device_failure(host_error, true)) return *failure;
  if (is_in_use(host_error)) return ErrorNumber::permission_denied;
  switch (host_error) {
    case ENOENT:
      return input ? ErrorNumber::file_not_found : ErrorNumber::too_many_files;
    case ENOTDIR:
      return ErrorNumber::path_not_found;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ELOOP:  // links that lead round in a circle
      return ErrorNumber::path_file_access_error;
    default:  // too many open files among them
      return input ? ErrorNumber::file_not_found : ErrorNumber::too_many_files;
  }
}

}  // namespace

std::string_view host_reason(int host_error) {
  const char* reason = host_error == 0 ? nullptr : strerrordesc_np(host_error);
  return reason ? reason : "";
}

bool is_missing(int host_error) {
  return host_error == ENOENT;
}

bool names_no_entry(int host_error) {
  return host_error == ENOENT || host_error == ENOTDIR;
}

bool is_a_link(int host_error) {
  return host_error == ELOOP;
}

bool already_exists(int host_error) {
  return host_error == EEXIST;
}

std::optional<HostFailure> lock_error(int host_error) {
  switch (host_error) {
    case EWOULDBLOCK:  // another run writes the file; the C library's words would say "try again"
      return HostFailure{ErrorNumber::permission_denied, "locked by another process"};
    default:
      // A file system that keeps no locks (ENOLCK, EINVAL, EOPNOTSUPP and the like): the file
      // is written as it was before locks were taken.
      return std::nullopt;
  }
}

bool ends_the_file(int host_error) {
  switch (host_error) {
    case 0:  // a short count: the host took what it could
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // the file-size limit
    case EPIPE:  // a stream whose reader has gone takes nothing more, ever
      return true;
    default:
      return false;
  }
}

HostFailure open_error(int host_error, FileMode mode) {
  return failure(open_error_number(host_error, mode), host_error);
}

HostFailure create_error(int host_error) {
  // A full directory or disk refuses the new entry.
  if (host_error == ENOSPC || host_error == EDQUOT)
    return failure(ErrorNumber::too_many_files, host_error);
  return open_error(host_error, FileMode::output);
}

std::optional<HostFailure> listing_error(int host_error) {
  switch (host_error) {
    case ENOENT:
    case ENOTDIR:
      return failure(ErrorNumber::path_not_found, host_error);
    case EACCES:
    case EPERM:
      // A directory the user may search but not list: the name cannot be found, and the
      // truth is that access was refused.
      return failure(ErrorNumber::path_file_access_error, host_error);
    default:
      return std::nullopt;
  }
}

HostFailure read_error(int host_error, bool on_disk) {
  return failure(read_error_number(host_error, on_disk), host_error);
}

HostFailure write_error(int host_error, bool on_disk) {
  if (ends_the_file(host_error)) {
    return failure(on_disk ? ErrorNumber::disk_full : ErrorNumber::device_io_error, host_error);
  }
  return read_error(host_error, on_disk);
}

HostFailure directory_error() {
  return failure(ErrorNumber::path_file_access_error, EISDIR);
}

void raise_if_untrusted(FileHost& host, int host_error) {
  if (host_error == kUntrustedEntry) {
    raise_error(HostFailure{ErrorNumber::path_file_access_error, host.refusal()});
  }
}

HostFailure replaced_log_error() {
  return {ErrorNumber::path_file_access_error, "replaced by another file since it was first read"};
}

HostFailure renamed_output_error() {
  return {ErrorNumber::path_file_access_error,
          "renamed or removed while it was written; its lines are not under this name"};
}

HostFailure dangling_link_error() {
  return failure(ErrorNumber::path_file_access_error, ENOENT);
}

}  // namespace velko
