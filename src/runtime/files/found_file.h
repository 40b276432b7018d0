#pragma once

#include <optional>
#include <string>

#include "host/file_host.h"
#include "runtime/files/file_mode.h"

namespace velko {

// A name's file on the host: its path and, when finding it opened it already, that open's
// answer (the handle, or the host's refusal); nothing when the path is still to be opened.
struct FoundFile {
  std::string path;
  std::optional<HostResult<HostHandle>> opened;
};

// The handle of the file found, opened for `mode`, taking over the open that finding it made.
// An input that is a link is followed; an output that is missing is created, with
// `permissions`, and an existing one is opened as it is, to be cut to length 0 only by its
// first write-out. Raises the open's or the create's refusal.
HostHandle open_found_file(FileHost& host, const FoundFile& found, FileMode mode,
                           unsigned permissions);

}  // namespace velko
