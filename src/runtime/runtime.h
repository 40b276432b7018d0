#pragma once

#include <string>

#include "host/host.h"
#include "runtime/command_line.h"
#include "runtime/console/console.h"
#include "runtime/errors/error_state.h"
#include "runtime/files/file_table.h"
#include "runtime/run_options.h"
#include "runtime/run_state.h"
#include "runtime/strings/string_space.h"

namespace velko {

// Everything one run owns: the options and the command line, the string space, the open files,
// the console, the error state and the run's notes for its ending. It is made once by start-up
// and handed to every step of the program.
struct Runtime {
  explicit Runtime(Host& host) : Runtime(host, read_command_line(host.arguments())) {}
  Runtime(Host& host, const CommandLine& line)
      : host(host),
        options(line.options),
        command_line(line.tail),
        files(host, strings, command_line, options),
        console(host) {
    if (options.line_feeds) console.end_redirected_lines_with_line_feeds();
  }
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Host& host;
  const RunOptions options;
  // The arguments after the options, as the user typed them, joined by blanks once: the
  // program's command tail, and the text the file table spells names by.
  const std::string command_line;
  StringSpace strings;
  FileTable files;
  Console console;
  ErrorState errors;
  RunState run;
};

}  // namespace velko
