#include "splitter/run_remarks.h"

#include <optional>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "runtime/errors/error_number.h"
#include "runtime/files/canonical_name.h"
#include "runtime/files/device_word.h"
#include "runtime/files/typed_spelling.h"
#include "runtime/runtime.h"
#include "splitter/remark_words.h"
#include "splitter/run_causes.h"

namespace velko {
namespace {

using namespace remarks;

bool is_separator(char c) {
  return c == '/' || c == '\\';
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