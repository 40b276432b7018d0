/*
 * Takes options from the front until an argument ends them, then makes the names and the tail from
 * the rest; a refusal returns at once, with the options read before it still set.
 */
#include "runtime/command_line.h"

#include <string_view>

namespace velko {
namespace {

// Sets the option `argument` names; false when it names none.
bool take_option(std::string_view argument, RunOptions& options) {
  if (argument == "--lf") {
    options.line_feeds = true;
  } else if (argument == "--large") {
    options.large = true;
  } else if (argument == "--long-names") {
    options.long_names = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

CommandLine read_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::size_t next = 0;
  for (; next < arguments.size(); ++next) {
    const std::string& argument = arguments[next];
    if (argument == "--") {
      // Steps past the "--" itself, so that what follows is a name even when it looks like an
      // option: "--lf -- --large" gives the one name "--large".
      ++next;
      break;
    }
    if (!argument.starts_with("--")) break;
    if (!take_option(argument, line.options)) {
      line.refusal = argument == "--help" || argument == "--version"
                         ? argument + " stands alone, with nothing before or after it"
                         : "unknown option " + argument;
      return line;
    }
  }
  line.names.assign(arguments.begin() + static_cast<std::ptrdiff_t>(next), arguments.end());
  if (line.options.long_names && line.names.size() > 1) {
    line.refusal = "--long-names takes one name, and " + line.names[1] + " is a second one";
    return line;
  }
  for (const std::string& name : line.names) {
    // An empty first name adds no blank, as the tail is still empty after it; one between "a" and
    // "b" leaves two.
    if (!line.tail.empty()) line.tail += ' ';
    line.tail += name;
  }
  return line;
}

}  // namespace velko
