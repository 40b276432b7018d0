#pragma once

#include <string_view>

#include "runtime/files/file_record.h"

namespace velko {

class ByteSet;
class FileHost;

// Delivers the bytes of an input file one at a time through its buffer, refilling the
// buffer with one host read whenever it is used up. A byte 26 ends a disk file's data:
// neither it nor anything after it is ever delivered.
class InputCursor {
 public:
  static constexpr int kEnd = -1;

  InputCursor(FileHost& host, FileRecord& file) : host_(host), file_(file) {}

  // The next byte (0 to 255), or kEnd at the end of data. Raises when the host refuses the read.
  int next() {
    FileRecord& f = file_;
    if (f.more_data && f.next_byte < f.valid) {
      auto byte = static_cast<unsigned char>(f.buffer[f.next_byte]);
      if (byte != kEndOfText || f.character_device) {
        ++f.next_byte;
        return byte;
      }
    }
    return next_at_buffer_end();
  }
  // Steps back over the byte just delivered, so that the next call delivers it again.
  void unread() { --file_.next_byte; }
  // The bytes that the next calls of next() would deliver from the buffer as it is, up to
  // (not including) the first of `stops`, which should hold byte 26: for a scan that takes
  // them all at once with skip().
  std::string_view run_before(const ByteSet& stops) const;
  void skip(std::size_t count) { file_.next_byte += count; }
  // Steps over the NUL bytes that the buffer holds next, a word at a time: a log that a crash
  // left full of them goes by as fast as other bytes do.
  void skip_nuls();
  // Whether a carriage return is followed by a look-ahead for its line feed: files yes,
  // devices opened by a device word (a keyboard, a serial port) no.
  bool reads_line_feed_after_return() const;
  // Notes that the file holds a line feed that follows no carriage return: a line end of
  // another system, which joins lines here, and which the user is told of. (A device read by
  // its word leaves the line feed of a CR LF to start the next item; that is no such line
  // feed.)
  void note_bare_line_feed() {
    if (!file_.by_device_word) file_.bare_line_feed = true;
  }

 private:
  static constexpr unsigned char kEndOfText = 26;  // Ctrl-Z

  // next(), when the buffer holds no byte to deliver as it is.
  int next_at_buffer_end();

  FileHost& host_;
  FileRecord& file_;
};

}  // namespace velko
