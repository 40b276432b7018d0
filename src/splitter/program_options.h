#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velko {

// The one line that says how velko is called, without its line end.
std::string_view usage_line();

// What a small Linux tool answers to a command line of "--help" or "--version" alone, or of
// their short forms "-h" and "-V": the text to write on standard output before it exits with
// status 0. Nothing is returned for any other command line.
std::optional<std::string> option_answer(const std::vector<std::string>& arguments);

// The exit status of a command line that names no option velko has, or more than one name
// after --long-names: it is refused before anything is opened.
inline constexpr int kRefusedCommandLineStatus = 2;
// What velko writes on standard error for such a command line: why, the usage line and where
// to read more; nothing for a command line that can be run.
std::optional<std::string> command_line_refusal(const std::vector<std::string>& arguments);

}  // namespace velko
