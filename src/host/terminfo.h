#pragma once

#include <string>

// The few terminfo calls the host makes, behind names of its own: the terminfo header
// defines every capability name as a macro.
namespace velko::terminfo {

// Loads the entry that TERM names, for the terminal on `fd`; false when there is none.
bool load(int fd);
// A capability of the loaded entry, with any padding left out; "" when it is absent.
std::string text(const char* name);
int number(const char* name);
bool flag(const char* name);
// A parameterised capability with its parameters filled in.
std::string with(const std::string& capability, long first, long second);

}  // namespace velko::terminfo
