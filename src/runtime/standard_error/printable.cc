#include "runtime/standard_error/printable.h"

#include <algorithm>

namespace velko {
namespace {

unsigned byte_at(std::string_view text, std::size_t i) {
  return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

// The length of the whole UTF-8 character at `i`, 0 when the bytes there are none: a
// continuation byte alone, an overlong form, a surrogate, or a code point above U+10FFFF.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  unsigned lead = byte_at(text, i);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    unsigned b = byte_at(text, i + k);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

bool is_control(unsigned byte) {
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::vector<bool> escaped_bytes(std::string_view text, bool utf8) {
  std::vector<bool> escaped(text.size(), false);
  for (std::size_t i = 0; i < text.size();) {
    unsigned byte = byte_at(text, i);
    std::size_t length = 1;
    if (byte >= 0x80 && utf8) {
      length = utf8_length(text, i);
      // U+0080 to U+009F, the C1 controls, as C2 80 to C2 9F.
      bool c1 = length == 2 && byte == 0xC2 && byte_at(text, i + 1) <= 0x9F;
      if (length == 0 || c1) {
        length = std::max<std::size_t>(length, 1);
        for (std::size_t k = 0; k < length; ++k)
          escaped[i + k] = true;
      }
    } else {
      escaped[i] = is_control(byte) || byte >= 0x80;
    }
    i += length;
  }
  return escaped;
}

std::string printable_name(std::string_view name, bool utf8) {
  std::vector<bool> escaped = escaped_bytes(name, utf8);
  std::string shown;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (escaped[i]) {
      append_hex_escape(shown, name[i]);
    } else {
      shown += name[i];
    }
  }
  return shown;
}

void append_hex_escape(std::string& text, char c) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  auto byte = static_cast<unsigned char>(c);
  text += "\\x";
  text += kDigits[byte >> 4];
  text += kDigits[byte & 15];
}

}  // namespace velko
