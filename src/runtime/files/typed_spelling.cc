#include "runtime/files/typed_spelling.h"
#include "runtime/strings/ascii_case.h"

#include <algorithm>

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
    if (is_control_byte(c)) {
      append_hex_escape(shown, c);
    } else {
      shown += c;
    }
  }
  return shown;
}

void append_hex_escape(std::string& text, char c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  auto byte = static_cast<unsigned char>(c);
  text += "\\x";
  text += kDigits[byte >> 4];
  text += kDigits[byte & 15];
}

}  // namespace velko
