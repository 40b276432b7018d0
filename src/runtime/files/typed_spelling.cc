#include "runtime/files/typed_spelling.h"
#include "runtime/strings/ascii_case.h"

#include <algorithm>
#include <cstdio>

namespace velko {

std::string typed_spelling(std::string_view name, std::string_view command_line) {
  std::size_t start = command_line.find_first_not_of(' ');
  std::string_view typed = command_line.substr(std::min(start, command_line.size()));
  std::string spelling(name);
  for (std::size_t i = 0; i < spelling.size() && i < typed.size(); ++i) {
    char c = typed[i];
    if (upper_cased(c) != spelling[i]) break;
    spelling[i] = c;
  }
  return spelling;
}

std::string known_name(std::string_view name, std::string_view command_line) {
  std::size_t start = command_line.find_first_not_of(' ');
  std::string_view typed = command_line.substr(std::min(start, command_line.size()));
  return std::string(same_upper_cased(typed, name) ? typed : name);
}

std::string printable_name(std::string_view name) {
  std::string shown;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", unsigned{byte});
      shown += escape;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace velko
