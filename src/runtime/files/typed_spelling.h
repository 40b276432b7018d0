#pragma once

#include <string>
#include <string_view>

namespace velko {

// The program opens the name it read from its command line with a-z upper-cased, and names
// built from it (LOG.1 becomes LOG.1U), but a Linux name is spelled as the user typed it.
// This is `name` with the letters of its leading part spelled again as in `command_line`:
// as far as `name` is the command line, after its leading blanks, upper-cased.
std::string typed_spelling(std::string_view name, std::string_view command_line);

}  // namespace velko
