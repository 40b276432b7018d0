#include "runtime/console/cursor_reply.h"

namespace velko {
namespace {

// Reads a decimal number at `at`, moving past it; nothing when there are no digits.
std::optional<int> number(std::string_view s, std::size_t& at) {
  std::size_t start = at;
  int value = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - start < 5) {
    value = value * 10 + (s[at++] - '0');
  }
  if (at == start) return std::nullopt;
  return value;
}

}  // namespace

std::optional<CursorPosition> parse_cursor_reply(std::string_view answer) {
  for (std::size_t start = answer.rfind("\033["); start != std::string_view::npos;
       start = start == 0 ? std::string_view::npos : answer.rfind("\033[", start - 1)) {
    std::size_t at = start + 2;
    auto row = number(answer, at);
    if (!row || at >= answer.size() || answer[at++] != ';') continue;
    auto column = number(answer, at);
    if (!column || at >= answer.size() || answer[at] != 'R') continue;
    if (*row < 1 || *column < 1) continue;
    return CursorPosition{*row, *column};
  }
  return std::nullopt;
}

}  // namespace velko
