#pragma once

#include <cstddef>

namespace velko {

// The fit rule: a string of `length` bytes that would not fit in the rest of a row `width`
// columns wide, `c0` of them used, starts on the next row. The empty string never moves,
// save when c0 is past the width.
constexpr bool must_start_new_row(int c0, int width, std::size_t length) {
  int room = width - c0;
  return c0 != 0 && (room < 0 || static_cast<std::size_t>(room) < length);
}

}  // namespace velko
