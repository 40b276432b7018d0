#pragma once

#include <string>
#include <string_view>

namespace velko {

// The source name that a command tail gives: leading blanks skipped (blanks only, not
// tabs), the rest up to the first CR or NUL, with a-z upper-cased. Blanks after the name
// stay part of it.
std::string source_name_of(std::string_view tail);

// The name the program opens its log by: the tail as typed under --long-names, which takes a
// name as the system has it, else its source name.
std::string log_name_of(std::string_view tail, bool long_names);

}  // namespace velko
