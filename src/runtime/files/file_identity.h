#pragma once

#include <cstdint>
#include <utility>

#include "host/file_host.h"

namespace velko {

// The host file a handle or a path leads to, its device and inode: two names of one file, as a
// link can give it, have one identity.
using FileIdentity = std::pair<std::uint64_t, std::uint64_t>;

inline FileIdentity identity_of(const HostFileInfo& info) {
  return {info.device, info.inode};
}

}  // namespace velko
