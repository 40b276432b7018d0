#pragma once

#include <string>

namespace velko {

class Host;

// The text after the program name as the program reads it: the host's arguments joined by
// single blanks. The run joins them once, as it starts (Runtime::command_line).
std::string joined_arguments(Host& host);

}  // namespace velko
