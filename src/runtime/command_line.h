#pragma once

#include <string>

namespace velko {

class Host;

// The text after the program name as the program reads it: the host's arguments joined by
// single blanks.
std::string command_line(Host& host);

}  // namespace velko
