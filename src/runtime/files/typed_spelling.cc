/*
 * Matches the program's upper-cased name against the command line past its leading blanks, either
 * byte by byte to restore typed letters or as a whole to pick one spelling.
 */
#include "runtime/files/typed_spelling.h"

#include <algorithm>

#include "runtime/strings/ascii_case.h"

namespace velko {
namespace {

// The command line as the program reads its name from it: leading blanks skipped.
std::string_view typed_name(std::string_view command_line) {
  std::size_t start = command_line.find_first_not_of(' ');
  // A line of blanks gives npos, which min turns into the size, so substr returns an empty view
  // instead of throwing.
  return command_line.substr(std::min(start, command_line.size()));
}

}  // namespace

std::string typed_spelling(std::string_view name, std::string_view command_line) {
  std::string_view typed = typed_name(command_line);
  std::string spelling(name);
  for (std::size_t i = 0; i < spelling.size() && i < typed.size(); ++i) {
    char c = typed[i];
    // For LOG.1U with log.1 typed, five bytes are respelled and the result is log.1U.
    if (upper_cased(c) != spelling[i]) break;
    spelling[i] = c;
  }
  return spelling;
}

std::string known_name(std::string_view name, std::string_view command_line) {
  std::string_view typed = typed_name(command_line);
  return std::string(same_upper_cased(typed, name) ? typed : name);
}

}  // namespace velko
