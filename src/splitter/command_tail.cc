#include "splitter/command_tail.h"

#include "runtime/strings/ascii_case.h"

namespace velko {

std::string source_name_of(std::string_view tail) {
  std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  tail.remove_prefix(start);
  tail = tail.substr(0, tail.find_first_of(std::string_view("\r\0", 2)));
  std::string name(tail);
  for (char& c : name)
    c = upper_cased(c);
  return name;
}

}  // namespace velko
