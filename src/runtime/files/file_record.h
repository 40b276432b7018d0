#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "host/file_host.h"
#include "runtime/files/file_identity.h"
#include "runtime/files/file_mode.h"

namespace velko {

// The bytes a file moves through. They are never read before they are written, so they
// are given no first value.
class FileBuffer {
 public:
  void resize(std::size_t size) {
    bytes_ = std::make_unique_for_overwrite<char[]>(size);
    size_ = size;
  }
  char* data() { return bytes_.get(); }
  const char* data() const { return bytes_.get(); }
  std::size_t size() const { return size_; }
  char operator[](std::size_t i) const { return bytes_[i]; }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
};

// One open file: its host handle, its name, and the buffer it moves through.
struct FileRecord {
  FileMode mode = FileMode::input;
  HostHandle handle = -1;
  std::string canonical_name;     // as opened, for the already-open check
  bool by_device_word = false;    // opened as KYBD:, COM1: and the like
  bool character_device = false;  // a stream: one-byte buffer, never truncated
  // The host file it is, to tell two names of one file apart.
  std::optional<FileIdentity> identity;
  // Output on disk: the host's path to it, to see at its close that the name still leads there.
  std::string host_path;
  FileBuffer buffer;
  std::size_t valid = 0;            // input: bytes the last host read delivered
  std::size_t next_byte = 0;        // input: where in the buffer the next byte to deliver is
  std::size_t waiting = 0;          // output: the bytes in the buffer not yet written out
  bool more_data = true;            // input: cleared for good at the end of data
  bool truncation_pending = false;  // output: the first write-out cuts the file first
  bool bare_line_feed = false;      // input: a line feed was read that followed no CR
  int room = 0;                     // what the record is charged in the string space
};

}  // namespace velko
