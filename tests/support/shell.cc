/*
 * Collects a command's output through a pipe; a failed popen looks like empty output.
 */
#include "support/shell.h"

#include <cstdio>

namespace velko::test_support {

std::string run_command(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    while (std::size_t n = fread(chunk, 1, sizeof chunk, pipe))
      out.append(chunk, n);
    pclose(pipe);
  }
  return out;
}

std::string shell_quoted(const std::string& s) {
  std::string out = "'";
  // A quote ends the quoted run, adds an escaped quote and reopens it: a'b becomes 'a'\''b'.
  for (char c : s)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

}  // namespace velko::test_support
