#pragma once

#include <sys/stat.h>

#include "host/file_host.h"

namespace velko {

// What the run-time is told of a file, from the system's record of it. Pipes and sockets count
// as character devices, as a terminal does: their bytes are read as they come.
inline HostFileInfo info_of(const struct stat& st) {
  HostFileInfo info;
  info.is_directory = S_ISDIR(st.st_mode);
  info.is_character_device = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  info.device = st.st_dev;
  info.inode = st.st_ino;
  info.permissions = st.st_mode & 07777;
  return info;
}

}  // namespace velko
