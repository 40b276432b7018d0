// The file table's output half: write line, and the buffer of a file opened for output,
// stored into and written out to the host. Opening and closing, and the table itself, are in
// file_table.cc; the input half is in file_input.cc.

#include "runtime/files/file_table.h"

#include <algorithm>
#include <cstring>

#include "host/file_host.h"
#include "runtime/errors/raise_error.h"
#include "runtime/files/file_record.h"
#include "runtime/files/host_errors.h"

namespace velko {

namespace {
constexpr char kEndOfText = 26;
}

void FileTable::write_line(int number, std::string_view bytes) try {
  FileRecord* file = record_of(number);
  if (!file) raise_error(ErrorNumber::bad_file_name_or_number);
  if (file->mode == FileMode::input) raise_error(ErrorNumber::bad_file_mode);
  store(number, bytes);
  store(number, options_.line_feeds ? "\n" : "\r\n");
  // A stream gets each line at once; a disk file only when its buffer fills or it closes.
  if (file->character_device) write_out(number, false);
} catch (RunTimeError& error) {
  error.about(name_of(number));
  throw;
}

// Stores each byte in the buffer, writing the buffer out first whenever it is full and one
// more byte is to be stored.
void FileTable::store(int number, std::string_view bytes) {
  FileRecord& file = *records_[number];
  while (!bytes.empty()) {
    if (file.character_device && bytes.front() == kEndOfText) {
      bytes.remove_prefix(1);
      continue;
    }
    if (file.waiting == file.buffer.size()) write_out(number, false);
    std::size_t room = file.buffer.size() - file.waiting;
    std::size_t run = file.character_device ? 1 : std::min(room, bytes.size());
    std::memcpy(file.buffer.data() + file.waiting, bytes.data(), run);
    file.waiting += run;
    bytes.remove_prefix(run);
  }
}

void FileTable::write_out(int number, bool closing) {
  FileRecord& file = *records_[number];
  bool on_disk = !file.character_device;
  if (file.truncation_pending) {
    file.truncation_pending = false;
    if (HostResult<> cut = host_.truncate_file(file.handle); !cut.ok()) {
      if (closing) remove(number);
      raise_error(write_error(cut.error, on_disk));
    }
  }
  if (file.waiting == 0) return;
  HostResult<std::size_t> write = host_.write_file(file.handle, file.buffer.data(), file.waiting);
  if (write.value == file.waiting) {
    file.waiting = 0;
    return;
  }
  // Keep what the host did not take, so that nothing is written twice.
  std::memmove(file.buffer.data(), file.buffer.data() + write.value, file.waiting - write.value);
  file.waiting -= write.value;
  // A full disk ends the file at once; what the host accepted stays in it.
  if (closing || ends_the_file(write.error)) remove(number);
  raise_error(write_error(write.error, on_disk));
}

}  // namespace velko
