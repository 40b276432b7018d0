/*
 * Cuts the suggested commands out of a hint line in error output, and substitutes strings in a
 * text.
 */
#include "support/hint_commands.h"

namespace velko::test_support {

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  // Going on after the inserted text keeps a `to` that itself contains `from` from being replaced
  // again.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

std::vector<std::string> remedies_of(const std::string& errors) {
  std::size_t hint = errors.find("velko: hint: ");
  if (hint == std::string::npos) return {};
  std::size_t end = errors.find('\n', hint);
  std::string line = errors.substr(hint, end - hint);
  std::vector<std::string> commands;
  // From "velko: hint: one: a; or two: b" this takes "a" and "b"; the 5 is the length of "; or ".
  for (std::size_t start = 0; start != std::string::npos;) {
    std::size_t next = line.find("; or ", start);
    std::string way = line.substr(start, next == std::string::npos ? next : next - start);
    commands.push_back(way.substr(way.rfind(": ") + 2));
    start = next == std::string::npos ? next : next + 5;
  }
  return commands;
}

}  // namespace velko::test_support
