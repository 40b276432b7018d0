#pragma once

#include <memory>

#include "host/terminal_codes.h"

namespace velko {

// The sequences of the terminal on `fd` that `name` names (TERM when null), from its terminfo
// entry; null when the entry cannot be found.
std::unique_ptr<TerminalCodes> terminfo_codes(int fd, const char* name = nullptr);

}  // namespace velko
