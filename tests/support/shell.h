#pragma once

#include <string>

namespace velko::test_support {

// Runs a command with /bin/sh and returns what it wrote to standard output.
std::string run_command(const std::string& command);
// `s` quoted for the shell.
std::string shell_quoted(const std::string& s);

}  // namespace velko::test_support
