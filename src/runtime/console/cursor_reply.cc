#include "runtime/console/cursor_reply.h"

#include <cstddef>
#include <utility>

#include "host/terminal_codes.h"
#include "host/terminal_host.h"

namespace velko {
namespace {

// How long the cursor query waits for its answer, over as soon as it comes: long enough for
// a slow link, for a terminal of unknown kind as for one whose entry says it answers (most
// terminals answer, many of them with an entry that does not say so, or none installed).
constexpr int kAnswerMs = 1000;

// Reads a decimal number of at most five digits at `at`, moving past it; nothing when there
// are no digits.
std::optional<int> number(std::string_view s, std::size_t& at) {
  std::size_t start = at;
  int value = 0;
  while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - start < 5) {
    value = value * 10 + (s[at++] - '0');
  }
  if (at == start) return std::nullopt;
  return value;
}

// The answer that starts at `start` (at an ESC [), and its length.
std::optional<std::pair<CursorPosition, std::size_t>> reply_at(std::string_view s,
                                                               std::size_t start) {
  std::size_t at = start + 2;
  auto row = number(s, at);
  if (!row || at >= s.size() || s[at++] != ';') return std::nullopt;
  auto column = number(s, at);
  if (!column || at >= s.size() || s[at] != 'R') return std::nullopt;
  if (*row < 1 || *column < 1) return std::nullopt;
  return std::pair{CursorPosition{*row, *column}, at + 1 - start};
}

}  // namespace

std::optional<AnswerSpan> find_cursor_reply(std::string_view bytes) {
  for (std::size_t start = bytes.find("\033["); start != std::string_view::npos;
       start = bytes.find("\033[", start + 1)) {
    if (auto reply = reply_at(bytes, start)) return AnswerSpan{start, reply->second};
  }
  return std::nullopt;
}

std::optional<CursorPosition> parse_cursor_reply(std::string_view answer) {
  for (std::size_t start = answer.rfind("\033["); start != std::string_view::npos;
       start = start == 0 ? std::string_view::npos : answer.rfind("\033[", start - 1)) {
    if (auto reply = reply_at(answer, start)) return reply->first;
  }
  return std::nullopt;
}

std::optional<CursorPosition> ask_cursor_position(TerminalHost& host, const TerminalCodes& codes) {
  return parse_cursor_reply(host.ask_terminal(codes.cursor_query(), find_cursor_reply, kAnswerMs));
}

}  // namespace velko
