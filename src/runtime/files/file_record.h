#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/host.h"
#include "runtime/files/file_mode.h"

namespace velko {

// One open file: its host handle, its name, and the buffer it moves through.
struct FileRecord {
  FileMode mode = FileMode::input;
  HostHandle handle = -1;
  std::string canonical_name;     // as opened, for the already-open check
  bool by_device_word = false;    // opened as KYBD:, COM1: and the like
  bool character_device = false;  // a stream: one-byte buffer, never truncated
  // The host file it is, to tell two names of one file apart.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> identity;
  std::vector<char> buffer;
  std::size_t valid = 0;            // input: bytes the last host read delivered
  std::size_t position = 0;         // input: the next byte to deliver; output: bytes waiting
  bool more_data = true;            // input: cleared for good at the end of data
  bool truncation_pending = false;  // output: the first write-out cuts the file first
  int room = 0;                     // what the record is charged in the string space
};

}  // namespace velko
