#pragma once

#include <memory>

#include "host/terminal_codes.h"

namespace velko {

// The sequences of the terminal that TERM names, from its terminfo entry; null when the
// entry cannot be found.
std::unique_ptr<TerminalCodes> terminfo_codes(int fd);

}  // namespace velko
