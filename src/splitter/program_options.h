#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velko {

// What a small Linux tool answers to a command line of "--help" or "--version" alone: the
// text to write on standard output before it exits with status 0. Any other command line,
// "--help x" and "--helpx" among them, names a log; nothing is returned for it.
std::optional<std::string> option_answer(const std::vector<std::string>& arguments);

}  // namespace velko
