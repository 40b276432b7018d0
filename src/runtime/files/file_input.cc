#include "host/host.h"
#include "runtime/errors/raise_error.h"
#include "runtime/files/file_record.h"
#include "runtime/files/file_table.h"
#include "runtime/files/input_cursor.h"
#include "runtime/files/item_reader.h"
#include "runtime/strings/string_ops.h"

namespace velko {

int FileTable::end_of_file(int number) {
  FileRecord* file = find(number);
  if (!file) raise_error(ErrorNumber::bad_file_name_or_number);
  if (file->mode == FileMode::output) raise_error(ErrorNumber::bad_file_mode);
  InputCursor in(host_, *file);
  if (in.next() == InputCursor::kEnd) return -1;
  in.give_back();
  return 0;
}

void FileTable::read_item(int number, ByteString& variable) {
  FileRecord* file = find(number);
  if (!file) raise_error(ErrorNumber::bad_file_name_or_number);
  if (file->mode == FileMode::output) raise_error(ErrorNumber::input_past_end_of_file);
  InputCursor in(host_, *file);
  assign(strings_, variable, velko::read_item(in, strings_));
}

}  // namespace velko
