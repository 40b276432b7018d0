#include "runtime/files/found_file.h"

#include "runtime/errors/raise_error.h"
#include "runtime/files/host_errors.h"

namespace velko {
namespace {

[[noreturn]] void raise_open_error(FileHost& host, int host_error, FileMode mode) {
  raise_if_untrusted(host, host_error);
  raise_error(open_error(host_error, mode));
}

// A log that is a link is followed wherever the host may follow it; one that leads nowhere is
// missing, and a loop of links is refused.
HostHandle open_input(FileHost& host, const FoundFile& found) {
  HostResult<HostHandle> opened = found.opened && !is_a_link(found.opened->error)
                                      ? *found.opened
                                      : host.open_file(found.path, HostAccess::read);
  if (!opened.ok()) raise_open_error(host, opened.error, FileMode::input);
  return opened.value;
}

// An output that is a symbolic link is followed where the host may follow it (not another
// user's link in a directory others may write, which could lead the run to write over any file
// the run's user may write). A link that leads nowhere creates nothing. The first open never
// follows a link, and is `opened_first` when finding the file made it: only a link is opened
// twice, the second time followed.
HostResult<HostHandle> open_output(FileHost& host, const std::string& path,
                                   std::optional<HostResult<HostHandle>> opened_first) {
  HostResult<HostHandle> opened =
      opened_first ? *opened_first : host.open_entry(path, HostAccess::write);
  if (!is_a_link(opened.error)) return opened;
  opened = host.open_file(path, HostAccess::write);
  if (is_missing(opened.error)) raise_error(dangling_link_error());
  return opened;
}

// Creates the missing output at `path`, unless another has just created it.
void create_output(FileHost& host, const std::string& path, unsigned permissions) {
  HostResult<HostHandle> created = host.create_file(path, permissions);
  if (created.ok()) {
    HostResult<> closed = host.close_file(created.value);
    if (!closed.ok()) raise_error(write_error(closed.error, true));
  } else if (!already_exists(created.error)) {
    raise_if_untrusted(host, created.error);
    raise_error(create_error(created.error));
  }
}

}  // namespace

HostHandle open_found_file(FileHost& host, const FoundFile& found, FileMode mode,
                           unsigned permissions) {
  if (mode == FileMode::input) return open_input(host, found);
  HostResult<HostHandle> opened = open_output(host, found.path, found.opened);
  if (is_missing(opened.error)) {
    create_output(host, found.path, permissions);
    opened = open_output(host, found.path, std::nullopt);
  }
  if (!opened.ok()) raise_open_error(host, opened.error, mode);
  return opened.value;
}

}  // namespace velko
