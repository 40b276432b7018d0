#include "splitter/run_remarks.h"

#include <optional>
#include <string_view>
#include <vector>

#include "runtime/errors/error_number.h"
#include "runtime/files/canonical_name.h"
#include "runtime/files/device_word.h"
#include "runtime/run/ended_run.h"
#include "runtime/standard_error/printable.h"
#include "runtime/standard_error/program_line.h"
#include "splitter/remark_words.h"
#include "splitter/run_causes.h"

namespace velko {
namespace {

using namespace remarks;

// The other way past a DOS name rule, for a log that is there by the name typed: the name
// taken as the system has it, with --long-names. Nothing when the log is not there so, or
// when its outputs could not be made beside it.
std::string as_long_name(const EndedRun& run, const std::string& log) {
  if (!exists(run, log) || !outputs_may_be_made(run, log)) return {};
  return "; or take the name as it is: " + velko_command(run, {.long_names = true}) + " " +
         argument(run, log);
}

std::string output_folds_back(const EndedRun& run, const RunNames& names,
                              const std::string& output) {
  std::optional<std::string> log = reduced_name(last_component(names.log));
  std::optional<std::string> reduced = reduced_name(last_component(output));
  if (!log || log != reduced) return {};
  LinkCommand link = link_command(run, "", names.log);
  return "the output name " + output + " is " + *reduced +
         " as a DOS name (an extension keeps three bytes), the log's own name; " +
         remedy(link.in_home ? "give the log a name with a shorter extension, by a link in your "
                               "home directory"
                             : "give the log a name with a shorter extension",
                link.command) +
         as_long_name(run, names.log);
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

std::string broken_rule(const EndedRun& run, std::string_view part, const ComponentFault& fault) {
  std::string named = word(run, part);
  switch (fault.fault) {
    case NameFault::leading_dot:
      return named + " begins with a dot";
    case NameFault::refused_byte: {
      auto byte = static_cast<unsigned char>(fault.byte);
      bool raw = !escaped_bytes(std::string_view(&fault.byte, 1), run.utf8())[0];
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
std::string bad_name(const EndedRun& run, const RunNames& names, const std::string& file) {
  if (device_word(file)) return {};
  std::string_view name = without_drive(file);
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
        shown(run, file) + " is over 129 bytes as a full DOS name, with the current directory";
    std::optional<std::string> log_path = full_path(run, names.log);
    if (!log_path || !exists(run, names.log)) return rule;
    return rule + "; " +
           remedy("reach the log by a shorter path, such as a link in your home directory",
                  home_link_command(run, *log_path, short_base(last_component(names.log)))) +
           as_long_name(run, names.log);
  }
  std::string here;
  std::string_view rest = name;
  if (last_directory_fault) {
    std::size_t end = parts[*last_directory_fault].end;
    here = std::string(name.substr(0, end + 1));
    rest = name.substr(end + 1);
  }
  std::string rule =
      broken_rule(run, parts[*first_fault].text, fault) + ", which a DOS name cannot";
  if (!here.empty() && !exists(run, here)) return rule;
  // Only the log's own name can be taken as it is; an output's is made from it.
  std::string long_name = file == names.log ? as_long_name(run, names.log) : "";
  if (component_fault(parts.back().text, true).fault == NameFault::none &&
      outputs_may_be_made(run, here + std::string(rest))) {
    return rule + "; " +
           remedy("cd into the directory",
                  cd_into(run, here) + velko_command(run) + " " + argument(run, rest)) +
           long_name;
  }
  LinkCommand link = link_command(run, here, rest);
  return rule + "; " + remedy(link_words(link, !here.empty()), link.command) + long_name;
}

std::string hint(const EndedRun& run) {
  const std::string& file = run.first_cause().file;
  RunNames names = run_names(run);
  if (std::string said = cause(run, names, file); !said.empty()) return said;
  switch (static_cast<ErrorNumber>(run.first_error())) {
    case ErrorNumber::bad_file_name_or_number:
      if (!names.log.empty()) return {};
      return "no log was named; usage: velko NAME";
    case ErrorNumber::file_already_open:
      if (std::string said = screen_in_a_file(run, names, file); !said.empty()) return said;
      // A name as the system has it is never made another by the DOS rules.
      if (run.options().long_names || (file != names.upper && file != names.lower)) return {};
      return output_folds_back(run, names, file);
    case ErrorNumber::bad_file_name:
      if (run.options().long_names) return {};
      return bad_name(run, names, file);
    case ErrorNumber::out_of_string_space:
      if (file != names.log) return {};
      return shown(run, names.log) + " is larger than the DOS rules let one run hold" +
             left_behind(run, names) +
             "; split it without their limit: " + velko_command(run, {.large = true}) + " " +
             argument(run, names.log);
    default:
      return outputs_cannot_be_made(run, names, file);
  }
}

}  // namespace

std::string run_remarks(const EndedRun& run) {
  std::string text;
  if (std::string h = hint(run); !h.empty()) text += program_line("hint: " + h);
  const std::string& log = run.file_with_bare_line_feeds();
  if (!log.empty()) {
    text += program_line("warning: " + shown(run, log) +
                         ": line feeds without a carriage return do not end a line, so the lines "
                         "around them join into one item; split it with line feeds as line ends: " +
                         velko_command(run, {.line_feeds = true}) + " " + argument(run, log));
  }
  return text;
}

}  // namespace velko
