#pragma once

#include <cstdint>
#include <string_view>

namespace velko {

// The glyph that the PC display shows for `code`, as UTF-8: code page 437, with the
// graphic characters of codes 1 to 31 and 127, and a blank for code 0.
std::string_view glyph_utf8(std::uint8_t code);

// The Unicode character of that glyph.
char32_t glyph_code_point(std::uint8_t code);

}  // namespace velko
