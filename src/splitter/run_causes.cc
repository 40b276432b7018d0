#include "splitter/run_causes.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/command_line.h"
#include "runtime/files/file_identity.h"
#include "runtime/strings/ascii_case.h"
#include "splitter/program_options.h"
#include "splitter/remark_words.h"

namespace velko::remarks {
namespace {

// The path of an output on disk: in the log's directory as typed, by the name velko made it.
std::string output_path(const RunNames& names, const std::string& output) {
  return directory_of(names.log) + std::string(last_component(output));
}

// Whether `path` is the file that standard output was when the run began.
bool is_standard_output(const EndedRun& run, const std::string& path) {
  std::optional<HostFileInfo> screen = run.files().standard_stream_file(StandardStream::output);
  if (!screen) return false;
  HostResult<HostFileInfo> file = run.files().file_at(path_as_opened(path));
  return file.ok() && identity_of(file.value) == identity_of(*screen);
}

// For a log named as velko's standard input, which it does not read.
std::string standard_input_named(const EndedRun& run, const RunNames& names) {
  constexpr std::string_view kNames[] = {"/DEV/STDIN", "/DEV/FD/0", "/PROC/SELF/FD/0"};
  bool named = false;
  for (std::string_view n : kNames)
    named = named || same_upper_cased(names.log, n);
  if (!named) return {};
  return shown(run, names.log) +
         " is velko's standard input, which it does not take for a log: velko opens its log by "
         "name and makes the outputs beside it; name the log itself, as " +
         velko_command(run) + " NAME rather than " + velko_command(run) + " " +
         shown(run, names.log) + " < NAME";
}

// For a command line of several words: velko takes them all as one name, and splits one log a
// run. Nothing when a log of that one name is there.
std::string several_names(const EndedRun& run, const RunNames& names) {
  std::vector<std::string> words = read_command_line(run.process().arguments()).names;
  if (words.size() < 2 || exists(run, names.log)) return {};
  std::string each;
  for (const std::string& w : words)
    each += " " + argument(run, w);
  return "velko was given " + std::to_string(words.size()) +
         " names, and takes its whole command line for the name of one log, " +
         word(run, names.log) + "; it splits one log a run, so run it on each: for f in" + each +
         "; do " + velko_command(run) + " \"$f\"; done";
}

// Whether the log's name, missing, is a word that asks other programs for their help, or an
// option velko does not have.
bool asks_for_help(std::string_view name) {
  if (name.starts_with("-")) return true;
  for (std::string_view w : {"HELP", "?", "/?", "/H", "/HELP"}) {
    if (same_upper_cased(name, w)) return true;
  }
  return false;
}

// Nothing after "--", which says that what follows is a name.
std::string help_asked(const EndedRun& run, const RunNames& names) {
  std::vector<std::string> arguments = run.process().arguments();
  bool ended = std::find(arguments.begin(), arguments.end(), "--") != arguments.end();
  if (ended || !asks_for_help(names.log) || exists(run, names.log)) return {};
  std::string what =
      names.log.starts_with("-")
          ? shown(run, names.log) + " is no option of velko's, and no log is named so"
          : "no log is named " + shown(run, names.log);
  return what + "; usage:" + std::string(usage_line().substr(6)) + "; more: velko --help";
}

// The lines in the file at `path`, by the line ends velko writes; nothing when it cannot be
// read.
std::optional<std::size_t> lines_in(const EndedRun& run, const std::string& path) {
  HostResult<HostHandle> handle = run.files().open_file(path_as_opened(path), HostAccess::read);
  if (!handle.ok()) return std::nullopt;
  std::size_t lines = 0;
  char last = 0;
  char buffer[8192];
  for (;;) {
    HostResult<std::size_t> got = run.files().read_file(handle.value, buffer, sizeof buffer);
    if (!got.ok() || got.value == 0) break;
    for (std::size_t i = 0; i < got.value; ++i) {
      bool line_end = buffer[i] == '\n' && (run.options().line_feeds || last == '\r');
      lines += line_end ? 1 : 0;
      last = buffer[i];
    }
  }
  run.files().close_file(handle.value);
  return lines;
}

std::string items(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " item" : " items");
}

}  // namespace

// For 55 on a file that standard output was: the shell opened it for the screen, and so
// emptied it, before velko ran.
std::string screen_in_a_file(const EndedRun& run, const RunNames& names, const std::string& file) {
  if (file == names.log) {
    if (!is_standard_output(run, names.log)) return {};
    return "standard output was the log " + shown(run, names.log) +
           " itself: the shell opened it for the screen before velko ran, and emptied it for "
           ">; velko wrote nothing to it, and the log is as the shell left it. Give the screen "
           "another file, or >/dev/null, when you split the log again";
  }
  if (file != names.upper && file != names.lower) return {};
  std::string output = output_path(names, file);
  if (!is_standard_output(run, output)) return {};
  return "standard output was the output " + shown(run, output) +
         ": the shell opened it for the screen before velko ran, and emptied it for >; the log "
         "is as it was. Give the screen another file, or none: " +
         velko_command(run) + " " + argument(run, names.log) + " >/dev/null";
}

// For an output that could not be made in a directory the user may not write: velko makes its
// outputs beside the log, so it is run where they can be made.
std::string outputs_cannot_be_made(const EndedRun& run, const RunNames& names,
                                   const std::string& file) {
  // An output that is there and cannot be written is a cause of its own.
  if ((file != names.upper && file != names.lower) || outputs_may_be_made(run, names.log) ||
      exists(run, output_path(names, file))) {
    return {};
  }
  std::string directory = directory_of(names.log);
  std::string where = directory.empty() ? "the current directory" : shown(run, directory);
  std::optional<std::string> log_path = full_path(run, names.log);
  std::string link =
      log_path ? home_link_command(run, *log_path, short_base(last_component(names.log))) : "";
  return "velko makes its outputs beside the log, and " + where +
         " is a directory you may not write; " +
         remedy("split the log through a link in your home directory", link);
}

// What a run that ran out of string space leaves behind. The lower output is made when the
// lower pass begins: without it the run stopped in its upper pass.
std::string left_behind(const EndedRun& run, const RunNames& names) {
  std::string upper = output_path(names, names.upper);
  std::string lower = output_path(names, names.lower);
  std::optional<std::size_t> in_upper = lines_in(run, upper);
  if (!in_upper) return {};
  if (!exists(run, lower)) {
    return " (the run stopped in its upper pass: " + shown(run, upper) + " holds only the " +
           items(*in_upper) + " written before it stopped, and " + shown(run, lower) +
           " was not made)";
  }
  std::optional<std::size_t> in_lower = lines_in(run, lower);
  if (!in_lower) return {};
  return " (" + shown(run, upper) + ", " + items(*in_upper) + ", and " + shown(run, lower) + ", " +
         items(*in_lower) + ", are not the log's whole split)";
}

// The first remark that names the run's cause, before those of each error number.
std::string cause(const EndedRun& run, const RunNames& names, const std::string& file) {
  if (file.empty() || (file != names.log && file != names.upper && file != names.lower)) {
    return {};
  }
  for (std::string said :
       {several_names(run, names), standard_input_named(run, names), help_asked(run, names)}) {
    if (!said.empty()) return said;
  }
  return {};
}

}  // namespace velko::remarks
