#pragma once

#include <string>

// The few terminfo calls the host makes, behind names of its own: the terminfo header
// defines every capability name as a macro.
namespace velko::terminfo {

// Loads the entry for the terminal on `fd` that `name` names, or TERM when `name` is null;
// false when there is none.
bool load(int fd, const char* name = nullptr);
// Frees the loaded entry, once its capabilities have been read.
void unload();
// A capability of the loaded entry, with any padding left out; "" when it is absent.
std::string text(const char* name);
int number(const char* name);
bool flag(const char* name);
// A parameterised capability with its parameters filled in.
std::string with(const std::string& capability, long first, long second);

}  // namespace velko::terminfo
