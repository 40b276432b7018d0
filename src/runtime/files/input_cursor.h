#pragma once

#include <string_view>

namespace velko {

class ByteSet;
class Host;
struct FileRecord;

// Delivers the bytes of an input file one at a time through its buffer, refilling the
// buffer with one host read whenever it is used up. A byte 26 ends a disk file's data:
// neither it nor anything after it is ever delivered.
class InputCursor {
 public:
  static constexpr int kEnd = -1;

  InputCursor(Host& host, FileRecord& file) : host_(host), file_(file) {}

  // The next byte (0 to 255), or kEnd at the end of data. Raises when the host refuses the read.
  int next();
  // Steps back over the byte just delivered, so that the next call delivers it again.
  void give_back();
  // The bytes that the next calls of next() would deliver from the buffer as it is, up to
  // (not including) the first of `stops`, which should hold byte 26: for a scan that takes
  // them all at once with skip().
  std::string_view run_before(const ByteSet& stops) const;
  void skip(std::size_t count);
  // Whether a carriage return is followed by a look-ahead for its line feed: files yes,
  // devices opened by a device word (a keyboard, a serial port) no.
  bool reads_line_feed_after_return() const;

 private:
  Host& host_;
  FileRecord& file_;
};

}  // namespace velko
