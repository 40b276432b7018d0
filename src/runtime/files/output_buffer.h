#pragma once

#include <string_view>

#include "runtime/files/file_record.h"

namespace velko {

class FileHost;

// Carries the bytes of an output file to the host through its buffer: a disk file's are
// written out when the buffer is full and one more byte is to be stored, and at its close; a
// stream's, one byte at a time, at each line. A byte 26 never reaches a stream.
class OutputBuffer {
 public:
  OutputBuffer(FileHost& host, FileRecord& file) : host_(host), file_(file) {}

  // Stores `bytes`, writing the buffer out whenever it is full and one more byte is to be
  // stored. Raises when the host refuses a write-out.
  void store(std::string_view bytes);
  // Writes out every byte stored, after cutting the file to length 0 when the file's first
  // write-out is still to come. A write that stops early keeps what the host did not take,
  // so that nothing is written twice, and raises the host's error.
  void write_out();
  // Whether the failure just raised ends the file at once: a write that the medium, the
  // file's size limit or a stream's gone reader cut short. (What the host accepted stays.)
  bool ended_the_file() const { return ended_the_file_; }

 private:
  FileHost& host_;
  FileRecord& file_;
  bool ended_the_file_ = false;
};

}  // namespace velko
