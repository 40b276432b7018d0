#pragma once

#include <string>
#include <string_view>

namespace velko {

// The program opens the name it read from its command line with a-z upper-cased, and names
// built from it (LOG.1 becomes LOG.1U), but a Linux name is spelled as the user typed it.
// This is `name` with the letters of its leading part spelled again as in `command_line`:
// as far as `name` is the command line, after its leading blanks, upper-cased.
std::string typed_spelling(std::string_view name, std::string_view command_line);

// The name of a file as the user knows it: the command line as typed, after its leading
// blanks, when `name` is all of it upper-cased (the log); else `name` as the program spells
// it (an output name, such as LOG.1U, which is made in that spelling).
std::string known_name(std::string_view name, std::string_view command_line);

// `name` for a line of standard error: a control byte, which would break the line or act on
// the terminal, stands as \xHH.
std::string printable_name(std::string_view name);

// Whether `c` is a control byte (below 32, or 127), which printable_name escapes.
inline bool is_control_byte(char c) {
  auto byte = static_cast<unsigned char>(c);
  return byte < 32 || byte == 127;
}
// Appends `c` as \xHH.
void append_hex_escape(std::string& text, char c);

}  // namespace velko
