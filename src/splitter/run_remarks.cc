#include "splitter/run_remarks.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "runtime/command_line.h"
#include "runtime/errors/error_number.h"
#include "runtime/files/canonical_name.h"
#include "runtime/files/device_word.h"
#include "runtime/files/typed_spelling.h"
#include "runtime/run_options.h"
#include "runtime/runtime.h"
#include "runtime/strings/ascii_case.h"
#include "splitter/command_tail.h"
#include "splitter/program_options.h"

namespace velko {
namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

// The log and its outputs, as the run named them.
struct RunNames {
  std::string log;  // as typed
  std::string upper;
  std::string lower;
};

RunNames run_names(const Runtime& rt) {
  const std::string& tail = rt.command_line;
  if (rt.options.long_names) return {tail, tail + "U", tail + "D"};
  std::string source = source_name_of(tail);
  return {known_name(source, tail), source + "U", source + "D"};
}

// "velko" with the options of this run and those of `more`, for a command that runs it again.
std::string velko_command(const Runtime& rt, RunOptions more = {}) {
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
struct LinkCommand {
  std::string command;
  bool in_home = false;
};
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

// The other way past a DOS name rule, for a log that is there by the name typed: the name
// taken as the system has it, with --long-names. Nothing when the log is not there so, or
// when its outputs could not be made beside it.
std::string as_long_name(const Runtime& rt, const std::string& log) {
  if (!exists(rt, log) || !outputs_may_be_made(rt, log)) return {};
  return "; or take the name as it is: " + velko_command(rt, {.long_names = true}) + " " +
         argument(rt, log);
}

std::string output_folds_back(const Runtime& rt, const RunNames& names, const std::string& output) {
  std::optional<std::string> log = reduced_name(last_component(names.log));
  std::optional<std::string> reduced = reduced_name(last_component(output));
  if (!log || log != reduced) return {};
  return "the output name " + output + " is " + *reduced +
         " as a DOS name (an extension keeps three bytes), the log's own name; " +
         remedy(link_command(rt, "", names.log).in_home
                    ? "give the log a name with a shorter extension, by a link in your home "
                      "directory"
                    : "give the log a name with a shorter extension",
                link_command(rt, "", names.log).command) +
         as_long_name(rt, names.log);
}

struct Part {
  std::size_t end;  // where it ends in the name
  std::string_view text;
};

std::vector<Part> parts_of(std::string_view name) {
  std::vector<Part> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || is_separator(name[i])) {
      parts.push_back({i, name.substr(start, i - start)});
      start = i + 1;
    }
  }
  return parts;
}

std::string broken_rule(const Runtime& rt, std::string_view part, const ComponentFault& fault) {
  std::string named = word(rt, part);
  switch (fault.fault) {
    case NameFault::leading_dot:
      return named + " begins with a dot";
    case NameFault::refused_byte: {
      auto byte = static_cast<unsigned char>(fault.byte);
      bool raw = !escaped_bytes(std::string_view(&fault.byte, 1), rt.host.uses_utf8())[0];
      std::string what =
          raw ? "'" + std::string(1, fault.byte) + "'" : "byte " + std::to_string(byte);
      return named + " holds " + what;
    }
    case NameFault::long_base:
      return named + " has more than 8 bytes before a dot";
    case NameFault::second_dot:
      return named + " has a second dot";
    case NameFault::none:
      break;
  }
  return {};
}

// For 64: the first part of the name that breaks a rule, and a way round it: cd into a
// directory that cannot be named, and a link with a short name for a log that cannot.
std::string bad_name(const Runtime& rt, const RunNames& names, const std::string& file) {
  if (device_word(file)) return {};
  std::string_view name = file;
  if (name.size() >= 2 && name[1] == ':') name.remove_prefix(2);
  std::vector<Part> parts = parts_of(name);
  std::optional<std::size_t> first_fault, last_directory_fault;
  ComponentFault fault;
  bool climbs = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    climbs = climbs || parts[i].text == "..";
    ComponentFault f = component_fault(parts[i].text, last);
    if (f.fault == NameFault::none) continue;
    if (!first_fault) {
      first_fault = i;
      fault = f;
    }
    if (!last) last_directory_fault = i;
  }
  if (!first_fault) {
    // Every part has its DOS form: the whole name, with the current directory, is too long.
    if (climbs || (file != names.log && file != names.upper && file != names.lower)) return {};
    std::string rule =
        shown(rt, file) + " is over 129 bytes as a full DOS name, with the current directory";
    std::optional<std::string> log_path = full_path(rt, names.log);
    if (!log_path || !exists(rt, names.log)) return rule;
    return rule + "; " +
           remedy("reach the log by a shorter path, such as a link in your home directory",
                  home_link_command(rt, *log_path, short_base(last_component(names.log)))) +
           as_long_name(rt, names.log);
  }
  std::string here;
  std::string_view rest = name;
  if (last_directory_fault) {
    std::size_t end = parts[*last_directory_fault].end;
    here = std::string(name.substr(0, end + 1));
    rest = name.substr(end + 1);
  }
  std::string rule = broken_rule(rt, parts[*first_fault].text, fault) + ", which a DOS name cannot";
  if (!here.empty() && !exists(rt, here)) return rule;
  // Only the log's own name can be taken as it is; an output's is made from it.
  std::string long_name = file == names.log ? as_long_name(rt, names.log) : "";
  if (component_fault(parts.back().text, true).fault == NameFault::none &&
      outputs_may_be_made(rt, here + std::string(rest))) {
    return rule + "; " +
           remedy("cd into the directory",
                  cd_into(rt, here) + velko_command(rt) + " " + argument(rt, rest)) +
           long_name;
  }
  LinkCommand link = link_command(rt, here, rest);
  return rule + "; " + remedy(link_words(link, !here.empty()), link.command) + long_name;
}

// The path of an output on disk: in the log's directory as typed, by the name velko made it.
std::string output_path(const RunNames& names, const std::string& output) {
  return directory_of(names.log) + std::string(last_component(output));
}

// Whether `path` is the file that standard output was when the run began.
bool is_standard_output(const Runtime& rt, const std::string& path) {
  std::optional<HostFileInfo> screen = rt.host.standard_stream_file(StandardStream::output);
  std::optional<std::string> full = full_path(rt, path);
  if (!screen || !full) return false;
  HostResult<HostFileInfo> file = rt.host.file_at(*full);
  return file.ok() && file.value.device == screen->device && file.value.inode == screen->inode;
}

// For 55 on a file that standard output was: the shell opened it for the screen, and so
// emptied it, before velko ran.
std::string screen_in_a_file(const Runtime& rt, const RunNames& names, const std::string& file) {
  if (file == names.log) {
    if (!is_standard_output(rt, names.log)) return {};
    return "standard output was the log " + shown(rt, names.log) +
           " itself: the shell opened it for the screen before velko ran, and emptied it for "
           ">; velko wrote nothing to it, and the log is as the shell left it. Give the screen "
           "another file, or >/dev/null, when you split the log again";
  }
  if (file != names.upper && file != names.lower) return {};
  std::string output = output_path(names, file);
  if (!is_standard_output(rt, output)) return {};
  return "standard output was the output " + shown(rt, output) +
         ": the shell opened it for the screen before velko ran, and emptied it for >; the log "
         "is as it was. Give the screen another file, or none: " +
         velko_command(rt) + " " + argument(rt, names.log) + " >/dev/null";
}

// For a log named as velko's standard input, which it does not read.
std::string standard_input_named(const Runtime& rt, const RunNames& names) {
  constexpr std::string_view kNames[] = {"/DEV/STDIN", "/DEV/FD/0", "/PROC/SELF/FD/0"};
  bool named = false;
  for (std::string_view n : kNames)
    named = named || same_upper_cased(names.log, n);
  if (!named) return {};
  return shown(rt, names.log) +
         " is velko's standard input, which it does not take for a log: velko opens its log by "
         "name and makes the outputs beside it; name the log itself, as " +
         velko_command(rt) + " NAME rather than " + velko_command(rt) + " " + shown(rt, names.log) +
         " < NAME";
}

// For a command line of several words: velko takes them all as one name, and splits one log a
// run. Nothing when a log of that one name is there.
std::string several_names(const Runtime& rt, const RunNames& names) {
  std::vector<std::string> words = read_command_line(rt.host.arguments()).names;
  if (words.size() < 2 || exists(rt, names.log)) return {};
  std::string each;
  for (const std::string& w : words)
    each += " " + argument(rt, w);
  return "velko was given " + std::to_string(words.size()) +
         " names, and takes its whole command line for the name of one log, " +
         word(rt, names.log) + "; it splits one log a run, so run it on each: for f in" + each +
         "; do " + velko_command(rt) + " \"$f\"; done";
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
std::string help_asked(const Runtime& rt, const RunNames& names) {
  std::vector<std::string> arguments = rt.host.arguments();
  bool ended = std::find(arguments.begin(), arguments.end(), "--") != arguments.end();
  if (ended || !asks_for_help(names.log) || exists(rt, names.log)) return {};
  std::string what = names.log.starts_with("-")
                         ? shown(rt, names.log) + " is no option of velko's, and no log is named so"
                         : "no log is named " + shown(rt, names.log);
  return what + "; usage:" + std::string(usage_line().substr(6)) + "; more: velko --help";
}

// For an output that could not be made in a directory the user may not write: velko makes its
// outputs beside the log, so it is run where they can be made.
std::string outputs_cannot_be_made(const Runtime& rt, const RunNames& names,
                                   const std::string& file) {
  // An output that is there and cannot be written is a cause of its own.
  if ((file != names.upper && file != names.lower) || outputs_may_be_made(rt, names.log) ||
      exists(rt, output_path(names, file))) {
    return {};
  }
  std::string directory = directory_of(names.log);
  std::string where = directory.empty() ? "the current directory" : shown(rt, directory);
  std::optional<std::string> log_path = full_path(rt, names.log);
  std::string link =
      log_path ? home_link_command(rt, *log_path, short_base(last_component(names.log))) : "";
  return "velko makes its outputs beside the log, and " + where +
         " is a directory you may not write; " +
         remedy("split the log through a link in your home directory", link);
}

// The lines in the file at `path`, by the line ends velko writes; nothing when it cannot be
// read.
std::optional<std::size_t> lines_in(const Runtime& rt, const std::string& path) {
  std::optional<std::string> full = full_path(rt, path);
  if (!full) return std::nullopt;
  HostResult<HostHandle> handle = rt.host.open_file(*full, HostAccess::read);
  if (!handle.ok()) return std::nullopt;
  std::size_t lines = 0;
  char last = 0;
  char buffer[8192];
  for (;;) {
    HostResult<std::size_t> got = rt.host.read_file(handle.value, buffer, sizeof buffer);
    if (!got.ok() || got.value == 0) break;
    for (std::size_t i = 0; i < got.value; ++i) {
      bool line_end = buffer[i] == '\n' && (rt.options.line_feeds || last == '\r');
      lines += line_end ? 1 : 0;
      last = buffer[i];
    }
  }
  rt.host.close_file(handle.value);
  return lines;
}

std::string items(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " item" : " items");
}

// What a run that ran out of string space leaves behind. The lower output is made when the
// lower pass begins: without it the run stopped in its upper pass.
std::string left_behind(const Runtime& rt, const RunNames& names) {
  std::string upper = output_path(names, names.upper);
  std::string lower = output_path(names, names.lower);
  std::optional<std::size_t> in_upper = lines_in(rt, upper);
  if (!in_upper) return {};
  if (!exists(rt, lower)) {
    return " (the run stopped in its upper pass: " + shown(rt, upper) + " holds only the " +
           items(*in_upper) + " written before it stopped, and " + shown(rt, lower) +
           " was not made)";
  }
  std::optional<std::size_t> in_lower = lines_in(rt, lower);
  if (!in_lower) return {};
  return " (" + shown(rt, upper) + ", " + items(*in_upper) + ", and " + shown(rt, lower) + ", " +
         items(*in_lower) + ", are not the log's whole split)";
}

// The first remark that names the run's cause, before those of each error number.
std::string cause(const Runtime& rt, const RunNames& names, const std::string& file) {
  if (file.empty() || (file != names.log && file != names.upper && file != names.lower)) {
    return {};
  }
  for (std::string said :
       {several_names(rt, names), standard_input_named(rt, names), help_asked(rt, names)}) {
    if (!said.empty()) return said;
  }
  return {};
}

std::string hint(const Runtime& rt) {
  const ErrorState& e = rt.errors;
  const std::string& file = e.first_cause.file;
  RunNames names = run_names(rt);
  if (std::string said = cause(rt, names, file); !said.empty()) return said;
  switch (static_cast<ErrorNumber>(e.first_error)) {
    case ErrorNumber::bad_file_name_or_number:
      if (!names.log.empty()) return {};
      return "no log was named; usage: velko NAME";
    case ErrorNumber::file_already_open:
      if (std::string said = screen_in_a_file(rt, names, file); !said.empty()) return said;
      // A name as the system has it is never made another by the DOS rules.
      if (rt.options.long_names || (file != names.upper && file != names.lower)) return {};
      return output_folds_back(rt, names, file);
    case ErrorNumber::bad_file_name:
      if (rt.options.long_names) return {};
      return bad_name(rt, names, file);
    case ErrorNumber::out_of_string_space:
      if (file != names.log) return {};
      return shown(rt, names.log) + " is larger than the DOS rules let one run hold" +
             left_behind(rt, names) +
             "; split it without their limit: " + velko_command(rt, {.large = true}) + " " +
             argument(rt, names.log);
    default:
      return outputs_cannot_be_made(rt, names, file);
  }
}

}  // namespace

std::string run_remarks(const Runtime& rt) {
  std::string text;
  if (std::string h = hint(rt); !h.empty()) text += "velko: hint: " + h + "\n";
  const std::string& log = rt.files.file_with_bare_line_feeds();
  if (!log.empty()) {
    text += "velko: warning: " + shown(rt, log) +
            ": line feeds without a carriage return do not end a line, so the lines around "
            "them join into one item; split it with line feeds as line ends: " +
            velko_command(rt, {.line_feeds = true}) + " " + argument(rt, log) + "\n";
  }
  return text;
}

}  // namespace velko
