#pragma once

#include "runtime/console/console.h"
#include "runtime/errors/error_state.h"
#include "runtime/files/file_table.h"
#include "runtime/strings/string_space.h"

namespace velko {

class Host;

// Everything one run owns: the string space, the open files, the console and the error
// state. It is made once by start-up and handed to every step of the program.
struct Runtime {
  explicit Runtime(Host& host) : host(host), files(host, strings), console(host) {}
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  Host& host;
  StringSpace strings;
  FileTable files;
  Console console;
  ErrorState errors;
};

}  // namespace velko
