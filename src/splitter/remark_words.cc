#include "splitter/remark_words.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/files/canonical_name.h"
#include "runtime/standard_error/printable.h"
#include "runtime/standard_error/shell_word.h"
#include "runtime/strings/ascii_case.h"
#include "splitter/command_tail.h"

namespace velko::remarks {

RunNames run_names(const EndedRun& run) {
  std::string log = log_name_of(run.command_tail(), run.options().long_names);
  return {run.known_name(log), log + "U", log + "D"};
}

// "velko" with the options of this run and those of `more`, for a command that runs it again.
std::string velko_command(const EndedRun& run, RunOptions more) {
  std::string command = "velko";
  if (run.options().line_feeds || more.line_feeds) command += " --lf";
  if (run.options().large || more.large) command += " --large";
  if (run.options().long_names || more.long_names) command += " --long-names";
  return command;
}

// The log's own path from the root, for a link made elsewhere; nothing when the current
// directory is gone.
std::optional<std::string> full_path(const EndedRun& run, std::string_view log) {
  log = without_drive(log);
  if (!log.empty() && is_separator(log[0])) return std::string(log);
  HostResult<std::string> directory = run.files().current_directory();
  if (!directory.ok()) return std::nullopt;
  return directory.value + "/" + std::string(log);
}

std::string path_as_opened(std::string_view path) {
  return std::string(without_drive(path));
}

std::string word(const EndedRun& run, std::string_view text) {
  return shell_word(text, run.utf8());
}

// A name for the text of a remark, as the line of the failure shows it.
std::string shown(const EndedRun& run, std::string_view name) {
  return printable_name(name, run.utf8());
}

// The directory part of a path, with its last separator, as a shell spells it ("" for none).
std::string directory_of(std::string_view path) {
  std::size_t end = path.find_last_of("/\\");
  if (end == std::string_view::npos) return {};
  std::string directory(path.substr(0, end + 1));
  for (char& c : directory) {
    if (c == '\\') c = '/';
  }
  return directory;
}

std::string_view last_component(std::string_view path) {
  std::size_t end = path.find_last_of("/\\");
  return end == std::string_view::npos ? path : path.substr(end + 1);
}

// The first part of a name for a link that velko can be given: the letters and digits of
// the name's first part, at most eight; an extension of one byte leaves the outputs room for
// their letter.
std::string short_base(std::string_view component) {
  std::string base;
  for (char c : component.substr(0, component.find('.', 1))) {
    bool letter_or_digit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (letter_or_digit && base.size() < 8) base += c;
  }
  return base.empty() ? "log" : base;
}

bool exists(const EndedRun& run, std::string_view path) {
  return run.files().find_entry(path_as_opened(path)).ok();
}

namespace {

// Whether a new link `name` beside the entries `listing` would be no new name to velko: velko
// would find another entry by it (in any case, or by the entry's 8.3 form), or its outputs
// would replace one.
bool taken(const std::vector<std::string>& listing, std::string_view name) {
  std::string dos = upper_cased_text(name);
  const std::string reached[] = {dos, dos + "U", dos + "D"};
  for (const std::string& entry : listing) {
    std::optional<std::string> reduced = reduced_name(entry);
    for (const std::string& n : reached) {
      if (same_upper_cased(entry, n) || reduced == n) return true;
    }
  }
  return false;
}

}  // namespace

// A name as a command's argument: one that begins with '-' is led by "./", so that no
// command takes it for an option.
std::string argument(const EndedRun& run, std::string_view name) {
  return word(run, name.starts_with("-") ? "./" + std::string(name) : std::string(name));
}

// "cd DIR && ", for a directory given relative to the current one (with or without its last
// '/'), or "" for none. A relative name is led by "./": bash looks a plain one up in CDPATH
// first, and would go into another tree of the same name.
std::string cd_into(const EndedRun& run, std::string_view directory) {
  if (directory.ends_with('/') && directory.size() > 1) directory.remove_suffix(1);
  if (directory.empty()) return {};
  std::string path(directory);
  bool led = path.starts_with("/") || path.starts_with("./") || path.starts_with("../") ||
             path == "." || path == "..";
  return "cd " + word(run, led ? path : "./" + path) + " && ";
}

namespace {

// The first short name `base`.1 to `base`.9 that is new in the directory at `path` and may be
// made there, outputs included; nothing when there is none, or the directory cannot be
// listed or written, since nothing can be promised then.
std::optional<std::string> free_link_name(const EndedRun& run, const std::string& path,
                                          const std::string& base) {
  if (!run.files().may_write_directory(path)) return std::nullopt;
  HostResult<std::vector<std::string>> listing = run.files().list_directory(path);
  if (!listing.ok()) return std::nullopt;
  for (char n = '1'; n <= '9'; ++n) {
    std::string link = base + '.' + n;
    if (!taken(listing.value, link)) return link;
  }
  return std::nullopt;
}

}  // namespace

// A command that reaches the log at `log_path` (from the root) through a new link with a short
// name in the home directory, and runs velko there; "" when the home directory is not known,
// or no new name can be made in it.
std::string home_link_command(const EndedRun& run, const std::string& log_path,
                              const std::string& base) {
  std::optional<std::string_view> home = run.process().environment_value("HOME");
  if (!home || !home->starts_with("/")) return {};
  std::optional<std::string> link = free_link_name(run, std::string(*home), base);
  if (!link) return {};
  return "ln -s " + word(run, log_path) + " ~/" + *link + " && cd && " + velko_command(run) + " " +
         *link;
}

// A command, run from the current directory, that reaches the log `log` of the directory
// `here` (relative to the current one, "" for it) through a new link with a short name: beside
// the log, after a cd into `here`, where that directory may be written, else in the home
// directory. "" when the log is not there by its typed name nor by its DOS form, or when no
// new short name can be made.
LinkCommand link_command(const EndedRun& run, std::string_view here, std::string_view log) {
  std::string directory = directory_of(log);
  std::string target(last_component(log));
  std::string at = std::string(here) + directory;
  if (!exists(run, at + target)) {
    std::optional<std::string> reduced = reduced_name(target);
    if (!reduced || !exists(run, at + *reduced)) return {};
    target = *reduced;
  }
  std::optional<std::string> directory_path = full_path(run, at + ".");
  if (!directory_path) return {};
  std::string base = short_base(target);
  if (!run.files().may_write_directory(*directory_path)) {
    std::optional<std::string> log_path = full_path(run, at + target);
    if (!log_path) return {};
    return {home_link_command(run, *log_path, base), true};
  }
  std::optional<std::string> link = free_link_name(run, *directory_path, base);
  if (!link) return {};
  return {cd_into(run, here) + "ln -s " + argument(run, target) + " " +
          argument(run, directory + *link) + " && " + velko_command(run) + " " +
          argument(run, directory + *link)};
}

// The words of a remedy by a link, for the place link_command makes it.
std::string link_words(const LinkCommand& link, bool after_cd) {
  if (link.in_home) return "give the log a short name with a link in your home directory";
  return after_cd ? "cd into the directory and give the log a short name with a link"
                  : "give the log a short name with a link";
}

// Whether velko may make the outputs of the log `log` beside it.
bool outputs_may_be_made(const EndedRun& run, std::string_view log) {
  std::optional<std::string> directory = full_path(run, directory_of(log) + ".");
  return directory && run.files().may_write_directory(*directory);
}

// The words of a remedy and, when there is one, the command that carries it out.
std::string remedy(std::string_view words, const std::string& command) {
  return std::string(words) + (command.empty() ? "" : ": " + command);
}

}  // namespace velko::remarks
