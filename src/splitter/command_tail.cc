/*
 * Turns a command tail into the log's name, by the DOS rules or as typed.
 */
#include "splitter/command_tail.h"

#include "runtime/strings/ascii_case.h"

namespace velko {

std::string source_name_of(std::string_view tail) {
  std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  tail.remove_prefix(start);
  // The length 2 keeps the NUL in the set; a plain literal would end before it.
  tail = tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
  return upper_cased_text(tail);
}

std::string log_name_of(std::string_view tail, bool long_names) {
  return long_names ? std::string(tail) : source_name_of(tail);
}

}  // namespace velko
