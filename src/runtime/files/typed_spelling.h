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

}  // namespace velko
