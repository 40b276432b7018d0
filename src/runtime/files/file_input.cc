// The file table's input half: the end-of-file test and read item, on a file opened for
// input. Opening and closing, and the table itself, are in file_table.cc; the output half is
// in file_output.cc.

#include "runtime/files/file_table.h"

#include <utility>

#include "runtime/errors/raise_error.h"
#include "runtime/files/file_record.h"
#include "runtime/files/input_cursor.h"
#include "runtime/files/item_reader.h"
#include "runtime/strings/byte_string.h"
#include "runtime/strings/string_ops.h"
#include "runtime/strings/string_space.h"

namespace velko {

int FileTable::end_of_file(int number) try {
  FileRecord* file = record_of(number);
  if (!file) raise_error(ErrorNumber::bad_file_name_or_number);
  if (file->mode == FileMode::output) raise_error(ErrorNumber::bad_file_mode);
  InputCursor in(host_, *file);
  if (in.next() == InputCursor::kEnd) return -1;
  in.unread();
  return 0;
} catch (RunTimeError& error) {
  error.about(name_of(number));
  throw;
}

void FileTable::read_item(int number, ByteString& variable) try {
  FileRecord* file = record_of(number);
  if (!file) raise_error(ErrorNumber::bad_file_name_or_number);
  // A file open for output has no data to read: the read meets the end of data at once. (The
  // end-of-file test of it is refused as the wrong mode instead, 54.)
  if (file->mode == FileMode::output) raise_error(ErrorNumber::input_past_end_of_file);
  InputCursor in(host_, *file);
  ItemRules rules{options_.line_feeds, strings_.max_length()};
  ByteString item = velko::read_item(in, strings_, rules, std::exchange(reusable_buffer_, nullptr));
  // The variable's old text is released, as assigning the item would release it, and its
  // buffer, unless another string shares it, takes the next item's text.
  reusable_buffer_ = variable.release_for_reuse();
  assign(strings_, variable, std::move(item));
} catch (RunTimeError& error) {
  error.about(name_of(number));
  throw;
}

}  // namespace velko
