#pragma once

#include <optional>
#include <string_view>

namespace velko {

struct CursorPosition {
  int row;
  int column;
};

// The position in a terminal's answer to the cursor-position query, ESC [ row ; column R,
// wherever it stands among other bytes (keys typed ahead); nothing when there is none.
std::optional<CursorPosition> parse_cursor_reply(std::string_view answer);

}  // namespace velko
