// The file table's output half: write line, through the file's OutputBuffer. Opening and
// closing, and the table itself, are in file_table.cc; the input half is in file_input.cc.

#include "runtime/files/file_table.h"

#include "runtime/errors/raise_error.h"
#include "runtime/files/file_record.h"
#include "runtime/files/output_buffer.h"

namespace velko {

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

// A write-out that fails while the file closes, or that ends the file, removes the file
// from the table before its error goes on.
void FileTable::store(int number, std::string_view bytes) {
  OutputBuffer out(host_, *records_[number]);
  try {
    out.store(bytes);
  } catch (const RunTimeError&) {
    if (out.ended_the_file()) abandon(number);
    throw;
  }
}

void FileTable::write_out(int number, bool closing) {
  OutputBuffer out(host_, *records_[number]);
  try {
    out.write_out();
  } catch (const RunTimeError&) {
    if (closing || out.ended_the_file()) abandon(number);
    throw;
  }
}

}  // namespace velko
