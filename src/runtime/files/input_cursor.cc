/*
 * Refills the buffer and settles where the data ends when the inline next() cannot deliver a byte,
 * and scans bytes already buffered in bulk. Both share the position in the file's record, and only
 * next() reads from the host.
 */
#include "runtime/files/input_cursor.h"

#include <cstdint>
#include <cstring>

#include "host/file_host.h"
#include "runtime/errors/raise_error.h"
#include "runtime/files/host_errors.h"
#include "runtime/strings/byte_set.h"

namespace velko {

int InputCursor::next_at_buffer_end() {
  FileRecord& f = file_;
  if (!f.more_data) return kEnd;
  if (f.next_byte == f.valid) {
    HostResult<std::size_t> read = host_.read_file(f.handle, f.buffer.data(), f.buffer.size());
    if (!read.ok()) raise_error(read_error(read.error, !f.character_device));
    if (read.value == 0) {
      f.more_data = false;
      return kEnd;
    }
    f.valid = read.value;
    f.next_byte = 0;
  }
  auto byte = static_cast<unsigned char>(f.buffer[f.next_byte++]);
  // Stepping back keeps byte 26 undelivered, and clearing more_data makes every later call return
  // kEnd without another host read.
  if (byte == kEndOfText && !f.character_device) {
    --f.next_byte;
    f.more_data = false;
    return kEnd;
  }
  return byte;
}

// Empty also when the buffer is merely used up, so only next() can tell the end of data.
std::string_view InputCursor::run_before(const ByteSet& stops) const {
  const FileRecord& f = file_;
  if (!f.more_data) return {};
  std::string_view rest(f.buffer.data() + f.next_byte, f.valid - f.next_byte);
  return rest.substr(0, stops.find_in(rest));
}

void InputCursor::skip_nuls() {
  FileRecord& f = file_;
  if (!f.more_data) return;
  const char* at = f.buffer.data() + f.next_byte;
  const char* end = f.buffer.data() + f.valid;
  for (std::uint64_t word; end - at >= 8; at += 8) {
    // Copied because `at` may be unaligned; with 11 NULs before an 'A', one word goes here and
    // three bytes below.
    std::memcpy(&word, at, 8);
    if (word != 0) break;
  }
  while (at < end && *at == 0)
    ++at;
  f.next_byte = static_cast<std::size_t>(at - f.buffer.data());
}

bool InputCursor::reads_line_feed_after_return() const {
  return !file_.by_device_word;
}

}  // namespace velko
