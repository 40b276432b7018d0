#pragma once

#include <string>
#include <string_view>

#include "runtime/console/cursor_reply.h"

namespace velko {

// Output written past the cells as a plain stream since drawing last stopped: where it began
// on the terminal, its bytes (for a redraw), how often it has scrolled the screen since, and
// where it has left the cursor.
struct DirectOutput {
  CursorPosition start{1, 1};
  std::string bytes;
  int scrolls = 0;
  CursorPosition cursor{1, 1};
};

// Where `bytes`, written as a plain stream on a terminal of `rows` by `columns`, leave the
// cursor `at`, and how often they scroll the screen, added to `scrolls`: line feeds move down
// to the last row and scroll there, and long lines wrap.
void follow_plain_stream(std::string_view bytes, int rows, int columns, CursorPosition& at,
                         int& scrolls);

}  // namespace velko
