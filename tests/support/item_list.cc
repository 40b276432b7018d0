/*
 * Reads a source through the runtime's own file table, up to its end or the first run-time error.
 * The form that takes bytes puts them in a file on a host of its own and hands over to the other.
 */
#include "support/item_list.h"

#include "runtime/errors/raise_error.h"
#include "runtime/files/file_table.h"
#include "runtime/strings/byte_string.h"
#include "runtime/strings/string_space.h"

namespace velko::test_support {

ItemList read_all_items(FakeHost& host, const std::string& source, RunOptions options) {
  StringSpace strings;
  if (options.large) strings.set_up_unbounded();
  FileTable files(host, strings, "", options);
  ItemList list;
  ByteString item;
  try {
    files.open(source, 1, kDefaultBufferRequest, FileMode::input);
    while (files.end_of_file(1) == 0) {
      files.read_item(1, item);
      list.items.emplace_back(item.view());
    }
  } catch (const RunTimeError& e) {
    // The items read before the error stay in the list beside its number.
    list.error = e.number;
  }
  return list;
}

ItemList read_all_items(const std::string& bytes, std::size_t read_limit, RunOptions options) {
  FakeHost host;
  host.add_file("/SOURCE", bytes);
  // A limit of 1 makes any longer item span several reads.
  host.set_read_limit(read_limit);
  return read_all_items(host, "\\SOURCE", options);
}

}  // namespace velko::test_support
