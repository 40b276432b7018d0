#pragma once

#include <optional>
#include <string_view>

#include "host/answer_span.h"

namespace velko {

class TerminalCodes;
class TerminalHost;

struct CursorPosition {
  int row;
  int column;
};

// Where the first whole answer to the cursor-position query, ESC [ row ; column R, stands in
// the bytes read from a terminal; nothing when there is none. Keys the user typed (an arrow's
// ESC [ A, a lone R, a half answer) are not an answer.
std::optional<AnswerSpan> find_cursor_reply(std::string_view bytes);

// The position in a terminal's answer to the cursor-position query, wherever it stands among
// other bytes; the last one when there are several; nothing when there is none.
std::optional<CursorPosition> parse_cursor_reply(std::string_view answer);

// Asks the terminal where its cursor is, with the query of its kind, waiting up to a second for
// the answer; nothing when none comes in that time.
std::optional<CursorPosition> ask_cursor_position(TerminalHost& host, const TerminalCodes& codes);

}  // namespace velko
