#include "runtime/command_line.h"

#include "host/host.h"

namespace velko {

std::string joined_arguments(Host& host) {
  std::string line;
  for (const std::string& argument : host.arguments()) {
    if (!line.empty()) line += ' ';
    line += argument;
  }
  return line;
}

}  // namespace velko
