#include "runtime/files/input_cursor.h"

#include "host/host.h"
#include "runtime/errors/raise_error.h"
#include "runtime/files/file_record.h"
#include "runtime/files/host_errors.h"
#include "runtime/strings/byte_set.h"

namespace velko {

namespace {
constexpr unsigned char kEndOfText = 26;  // Ctrl-Z
}

int InputCursor::next() {
  FileRecord& f = file_;
  if (!f.more_data) return kEnd;
  if (f.position == f.valid) {
    HostResult<std::size_t> read = host_.read_file(f.handle, f.buffer.data(), f.buffer.size());
    if (!read.ok()) raise_error(read_error(read.error, !f.character_device));
    if (read.value == 0) {
      f.more_data = false;
      return kEnd;
    }
    f.valid = read.value;
    f.position = 0;
  }
  auto byte = static_cast<unsigned char>(f.buffer[f.position++]);
  if (byte == kEndOfText && !f.character_device) {
    --f.position;
    f.more_data = false;
    return kEnd;
  }
  return byte;
}

void InputCursor::give_back() {
  --file_.position;
}

std::string_view InputCursor::run_before(const ByteSet& stops) const {
  const FileRecord& f = file_;
  if (!f.more_data) return {};
  std::string_view rest(f.buffer.data() + f.position, f.valid - f.position);
  return rest.substr(0, stops.find_in(rest));
}

void InputCursor::skip(std::size_t count) {
  file_.position += count;
}

bool InputCursor::reads_line_feed_after_return() const {
  return !file_.by_device_word;
}

}  // namespace velko
