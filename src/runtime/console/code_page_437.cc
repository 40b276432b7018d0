/*
 * Turns a byte into its glyph by table lookup, as a code point or as UTF-8. glyph_code_point
 * chooses between two tables and passes ASCII through; utf8_table encodes its 256 results at the
 * first call. After that, glyph_utf8 is a single array index.
 */
#include "runtime/console/code_page_437.h"

#include <array>
#include <string>

namespace velko {
namespace {

// Codes 0 to 31 and 127 are graphic characters on the PC display, not control codes; code 0
// shows as a blank there. 32 to 126 are ASCII.
constexpr char32_t kLow[32] = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼',
    U'►', U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};

// Indexed by code - 128: code 130 is entry 2, é.
constexpr char32_t kHigh[128] = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',      U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä',
    U'Å', U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û',      U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥',
    U'₧', U'ƒ', U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ',      U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼',
    U'¡', U'«', U'»', U'░', U'▒', U'▓', U'│', U'┤',      U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗',
    U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├',      U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩',
    U'╦', U'╠', U'═', U'╬', U'╧', U'╨', U'╤', U'╥',      U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘',
    U'┌', U'█', U'▄', U'▌', U'▐', U'▀', U'α', U'ß',      U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ',
    U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩', U'≡',      U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈',
    U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};

// Writes one to three bytes, enough for these tables, whose code points are all below 0x10000. For
// é, 0xE9, the upper bits give 0xC0 | 3 and the low six 0x80 | 0x29: the bytes C3 A9.
std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// The table never changes once built, so the views that glyph_utf8 returns into its strings stay
// valid after the call.
const std::array<std::string, 256>& utf8_table() {
  static const std::array<std::string, 256> table = [] {
    std::array<std::string, 256> t;
    for (int code = 0; code < 256; ++code)
      t[code] = utf8(glyph_code_point(static_cast<std::uint8_t>(code)));
    return t;
  }();
  return table;
}

}  // namespace

char32_t glyph_code_point(std::uint8_t code) {
  if (code < 32) return kLow[code];
  // Tested before the ASCII range below, which would return 127 as itself.
  if (code == 127) return U'⌂';
  if (code < 128) return code;
  return kHigh[code - 128];
}

std::string_view glyph_utf8(std::uint8_t code) {
  return utf8_table()[code];
}

}  // namespace velko
