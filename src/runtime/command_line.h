#pragma once

#include <string>
#include <vector>

#include "runtime/run_options.h"

namespace velko {

// A command line read as a Linux tool reads one: options first, "--" ending them, then the
// log's name. The text after the options is the DOS command tail: those arguments joined by
// single blanks, as a DOS program reads its whole command line.
struct CommandLine {
  RunOptions options;
  std::vector<std::string> names;  // the arguments after the options
  std::string tail;                // `names` joined by single blanks
  // Why the command line cannot be run ("" when it can): an argument that begins with "--"
  // and is no option, or a second name after --long-names. Nothing is opened for it.
  std::string refusal;
};

CommandLine read_command_line(const std::vector<std::string>& arguments);

}  // namespace velko
