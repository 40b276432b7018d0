#include "splitter/remark_words.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "runtime/files/canonical_name.h"
#include "runtime/files/typed_spelling.h"
#include "runtime/runtime.h"
#include "runtime/strings/ascii_case.h"
#include "splitter/command_tail.h"

namespace velko::remarks {
namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

RunNames run_names(const Runtime& rt) {
  const std::string& tail = rt.command_line;
  if (rt.options.long_names) return {tail, tail + "U", tail + "D"};
  std::string source = source_name_of(tail);
  return {known_name(source, tail), source + "U", source + "D"};
}

// "velko" with the options of this run and those of `more`, for a command that runs it again.
std::string velko_command(const Runtime& rt, RunOptions more) {
  std::string command = "velko";
  if (rt.options.line_feeds || more.line_feeds) command += " --lf";
  if (rt.options.large || more.large) command += " --large";
  if (rt.options.long_names || more.long_names) command += " --long-names";
  return command;
}

// The log's own path from the root, for a link made elsewhere; nothing when the current
// directory is gone.
std::optional<std::string> full_path(const Runtime& rt, std::string_view log) {
  if (log.size() >= 2 && log[1] == ':') log.remove_prefix(2);
  if (!log.empty() && is_separator(log[0])) return std::string(log);
  HostResult<std::string> directory = rt.host.current_directory();
  if (!directory.ok()) return std::nullopt;
  return directory.value + "/" + std::string(log);
}

// A name as bash reads it back: as it is when every byte is one the shell leaves alone, else
// quoted; with bash's $'...' when a byte stands as \xHH on standard error, since a copy from
// the terminal would not carry that byte.
std::string shell_word(std::string_view text, bool utf8) {
  constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._/+-=:,@%";
  if (!text.empty() && text.find_first_not_of(kPlain) == std::string_view::npos) {
    return std::string(text);
  }
  std::vector<bool> escaped = escaped_bytes(text, utf8);
  bool ansi_c = std::find(escaped.begin(), escaped.end(), true) != escaped.end();
  std::string quoted = ansi_c ? "$'" : "'";
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (escaped[i]) {
      append_hex_escape(quoted, c);
    } else if (c == '\'') {
      quoted += ansi_c ? "\\'" : "'\\''";
    } else if (c == '\\' && ansi_c) {
      quoted += "\\\\";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

std::string word(const Runtime& rt, std::string_view text) {
  return shell_word(text, rt.host.uses_utf8());
}

// A name for the text of a remark, as the line of the failure shows it.
std::string shown(const Runtime& rt, std::string_view name) {
  return printable_name(name, rt.host.uses_utf8());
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

bool exists(const Runtime& rt, std::string_view path) {
  std::optional<std::string> full = full_path(rt, path);
  return full && rt.host.find_entry(*full).ok();
}

namespace {

// Whether a new link `name` beside the entries `listing` would be no new name to velko: velko
// would find another entry by it (in any case, or by the entry's 8.3 form), or its outputs
// would replace one.
bool taken(const std::vector<std::string>& listing, std::string_view name) {
  std::string dos(name);
  for (char& c : dos)
    c = upper_cased(c);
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
std::string argument(const Runtime& rt, std::string_view name) {
  return word(rt, name.starts_with("-") ? "./" + std::string(name) : std::string(name));
}

// "cd DIR && ", for a directory given relative to the current one (with or without its last
// '/'), or "" for none. A relative name is led by "./": bash looks a plain one up in CDPATH
// first, and would go into another tree of the same name.
std::string cd_into(const Runtime& rt, std::string_view directory) {
  if (directory.ends_with('/') && directory.size() > 1) directory.remove_suffix(1);
  if (directory.empty()) return {};
  std::string path(directory);
  bool led = path.starts_with("/") || path.starts_with("./") || path.starts_with("../") ||
             path == "." || path == "..";
  return "cd " + word(rt, led ? path : "./" + path) + " && ";
}

namespace {

// The first short name `base`.1 to `base`.9 that is new in the directory at `path` and may be
// made there, outputs included; nothing when there is none, or the directory cannot be
// listed or written, since nothing can be promised then.
std::optional<std::string> free_link_name(const Runtime& rt, const std::string& path,
                                          const std::string& base) {
  if (!rt.host.may_write_directory(path)) return std::nullopt;
  HostResult<std::vector<std::string>> listing = rt.host.list_directory(path);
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
std::string home_link_command(const Runtime& rt, const std::string& log_path,
                              const std::string& base) {
  std::optional<std::string_view> home = rt.host.environment_value("HOME");
  if (!home || !home->starts_with("/")) return {};
  std::optional<std::string> link = free_link_name(rt, std::string(*home), base);
  if (!link) return {};
  return "ln -s " + word(rt, log_path) + " ~/" + *link + " && cd && " + velko_command(rt) + " " +
         *link;
}

// A command, run from the current directory, that reaches the log `log` of the directory
// `here` (relative to the current one, "" for it) through a new link with a short name: beside
// the log, after a cd into `here`, where that directory may be written, else in the home
// directory. "" when the log is not there by its typed name nor by its DOS form, or when no
// new short name can be made.
LinkCommand link_command(const Runtime& rt, std::string_view here, std::string_view log) {
  std::string directory = directory_of(log);
  std::string target(last_component(log));
  std::string at = std::string(here) + directory;
  if (!exists(rt, at + target)) {
    std::optional<std::string> reduced = reduced_name(target);
    if (!reduced || !exists(rt, at + *reduced)) return {};
    target = *reduced;
  }
  std::optional<std::string> directory_path = full_path(rt, at + ".");
  if (!directory_path) return {};
  std::string base = short_base(target);
  if (!rt.host.may_write_directory(*directory_path)) {
    std::optional<std::string> log_path = full_path(rt, at + target);
    if (!log_path) return {};
    return {home_link_command(rt, *log_path, base), true};
  }
  std::optional<std::string> link = free_link_name(rt, *directory_path, base);
  if (!link) return {};
  return {cd_into(rt, here) + "ln -s " + argument(rt, target) + " " +
          argument(rt, directory + *link) + " && " + velko_command(rt) + " " +
          argument(rt, directory + *link)};
}

// The words of a remedy by a link, for the place link_command makes it.
std::string link_words(const LinkCommand& link, bool after_cd) {
  if (link.in_home) return "give the log a short name with a link in your home directory";
  return after_cd ? "cd into the directory and give the log a short name with a link"
                  : "give the log a short name with a link";
}

// Whether velko may make the outputs of the log `log` beside it.
bool outputs_may_be_made(const Runtime& rt, std::string_view log) {
  std::optional<std::string> directory = full_path(rt, directory_of(log) + ".");
  return directory && rt.host.may_write_directory(*directory);
}

// The words of a remedy and, when there is one, the command that carries it out.
std::string remedy(std::string_view words, const std::string& command) {
  return std::string(words) + (command.empty() ? "" : ": " + command);
}

}  // namespace velko::remarks
