#pragma once

#include <optional>
#include <string>
#include <vector>

namespace velko {

// What a small Linux tool answers to a command line of "--help" or "--version" alone: the
// text to write on standard output before it exits with status 0. Nothing is returned for any
// other command line.
std::optional<std::string> option_answer(const std::vector<std::string>& arguments);

// The exit status of a command line that names no option velko has, or more than one name
// after --long-names: it is refused before anything is opened.
inline constexpr int kRefusedCommandLineStatus = 2;
// What velko writes on standard error for such a command line, the usage line last; nothing
// for a command line that can be run.
std::optional<std::string> command_line_refusal(const std::vector<std::string>& arguments);

}  // namespace velko
