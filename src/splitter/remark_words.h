#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/run/ended_run.h"
#include "runtime/run_options.h"

// The words that velko's remarks are made of: the run's names, names as bash reads them back,
// paths from the root, and the commands that reach a log by a link. Each command is one that,
// pasted into bash where velko ran, does what its remark says and nothing else.
namespace velko::remarks {

// The log and its outputs: the log as the user knows it, the outputs as velko makes them.
struct RunNames {
  std::string log;  // as the user knows it
  std::string upper;
  std::string lower;
};
RunNames run_names(const EndedRun& run);

// "velko" with the options of this run and those of `more`, for a command that runs it again.
std::string velko_command(const EndedRun& run, RunOptions more = {});

// shell_word in the run's locale.
std::string word(const EndedRun& run, std::string_view text);
// A name as a command's argument: led by "./" when it begins with '-'.
std::string argument(const EndedRun& run, std::string_view name);
// A name for the text of a remark, as the line of the failure shows it.
std::string shown(const EndedRun& run, std::string_view name);
// "cd ./DIR && " (never led by CDPATH) for a directory relative to the current one, or "".
std::string cd_into(const EndedRun& run, std::string_view directory);
// The words of a remedy and, when there is one, ": " and the command that carries it out.
std::string remedy(std::string_view words, const std::string& command);

// The path of `log` from the root; nothing when the current directory is gone.
std::optional<std::string> full_path(const EndedRun& run, std::string_view log);
// The path of a file of the run as its opens gave it to the host: from the working directory
// itself, where it is not from the root.
std::string path_as_opened(std::string_view path);
// The directory part of a path with its last separator, '/' for '\\' ("" for none).
std::string directory_of(std::string_view path);
std::string_view last_component(std::string_view path);
// Whether the path names a directory entry.
bool exists(const EndedRun& run, std::string_view path);
// Whether velko may make the outputs of the log `log` beside it.
bool outputs_may_be_made(const EndedRun& run, std::string_view log);

// The first part of a short name for a link to a log whose last component is `component`.
std::string short_base(std::string_view component);
// A link to the log at `log_path` in the home directory and a run there; "" when none can be
// promised.
std::string home_link_command(const EndedRun& run, const std::string& log_path,
                              const std::string& base);
// A command that reaches the log `log` of the directory `here` by a new link with a short
// name: beside the log where its directory may be written, else in the home directory.
struct LinkCommand {
  std::string command;  // "" for none
  bool in_home = false;
};
LinkCommand link_command(const EndedRun& run, std::string_view here, std::string_view log);
// The words of a remedy by that link.
std::string link_words(const LinkCommand& link, bool after_cd);

}  // namespace velko::remarks
