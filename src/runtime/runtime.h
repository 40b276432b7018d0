#pragma once

#include <string>

#include "runtime/command_line.h"
#include "runtime/console/console.h"
#include "runtime/errors/error_state.h"
#include "runtime/files/file_table.h"
#include "runtime/strings/string_space.h"

namespace velko {

class Host;

// Everything one run owns: the command line, the string space, the open files, the console
// and the error state. It is made once by start-up and handed to every step of the program.
struct Runtime {
  explicit Runtime(Host& host)
      : host(host),
        command_line(joined_arguments(host)),
        files(host, strings, command_line),
        console(host) {}
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Host& host;
  // The text after the program name, as the user typed it; joined once, for the program's
  // command tail and for the file table's names.
  const std::string command_line;
  StringSpace strings;
  FileTable files;
  Console console;
  ErrorState errors;
};

}  // namespace velko
