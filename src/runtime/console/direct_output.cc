#include "runtime/console/direct_output.h"

namespace velko {

void follow_plain_stream(std::string_view bytes, int rows, int columns, CursorPosition& at,
                         int& scrolls) {
  auto line_feed = [&] {
    if (at.row < rows) {
      ++at.row;
    } else {
      ++scrolls;
    }
  };
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == '\r') {
      at.column = 1;
    } else if (byte == '\n') {
      line_feed();
    } else if (byte >= 0x20 && (byte & 0xC0) != 0x80) {
      // A character in the last column leaves the cursor there; the next one wraps first.
      if (at.column > columns) {
        at.column = 1;
        line_feed();
      }
      ++at.column;
    }
  }
}

}  // namespace velko
