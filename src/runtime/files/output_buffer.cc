/*
 * Gathers bytes in the file record's buffer and hands them to the host. Storing calls the
 * write-out only to make room, so the last bytes wait there until a caller writes them out.
 */
#include "runtime/files/output_buffer.h"

#include <algorithm>
#include <cstring>

#include "host/file_host.h"
#include "runtime/errors/raise_error.h"
#include "runtime/files/host_errors.h"

namespace velko {

namespace {
constexpr char kEndOfText = 26;
}

void OutputBuffer::store(std::string_view bytes) {
  FileRecord& file = file_;
  while (!bytes.empty()) {
    if (file.character_device && bytes.front() == kEndOfText) {
      bytes.remove_prefix(1);
      continue;
    }
    if (file.waiting == file.buffer.size()) write_out();
    std::size_t room = file.buffer.size() - file.waiting;
    // A stream's bytes go one per pass so that each meets the byte 26 test above; a disk file's go
    // as a block.
    std::size_t run = file.character_device ? 1 : std::min(room, bytes.size());
    std::memcpy(file.buffer.data() + file.waiting, bytes.data(), run);
    file.waiting += run;
    bytes.remove_prefix(run);
  }
}

void OutputBuffer::write_out() {
  FileRecord& file = file_;
  bool on_disk = !file.character_device;
  if (file.truncation_pending) {
    file.truncation_pending = false;
    if (HostResult<> cut = host_.truncate_file(file.handle); !cut.ok()) {
      raise_error(write_error(cut.error, on_disk));
    }
  }
  // Tested only after the cut, so an output that stored nothing still loses its old content.
  if (file.waiting == 0) return;
  HostResult<std::size_t> write = host_.write_file(file.handle, file.buffer.data(), file.waiting);
  if (write.value == file.waiting) {
    file.waiting = 0;
    return;
  }
  // With 10 bytes waiting and 4 taken, bytes 4 to 9 move to the front and 6 stay waiting.
  std::memmove(file.buffer.data(), file.buffer.data() + write.value, file.waiting - write.value);
  file.waiting -= write.value;
  ended_the_file_ = ends_the_file(write.error);
  raise_error(write_error(write.error, on_disk));
}

}  // namespace velko
