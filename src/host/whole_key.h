#pragma once

#include <string_view>

namespace velko {

// Whether `bytes`, read from a terminal, hold one whole key: a plain byte, a UTF-8 character,
// or an escape sequence (ESC [ ... final byte, ESC O and one byte, ESC and one byte). A lone
// ESC is not whole yet: the rest of an arrow or function key may still be on its way.
bool is_whole_key(std::string_view bytes);

}  // namespace velko
