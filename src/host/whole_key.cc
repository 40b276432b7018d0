#include "host/whole_key.h"

namespace velko {
namespace {

constexpr char kEscape = '\033';

// The bytes a UTF-8 character that starts with `lead` takes; 1 for anything else.
std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

// An escape sequence from `bytes`' first byte, ESC.
bool is_whole_sequence(std::string_view bytes) {
  if (bytes.size() < 2) return false;
  char kind = bytes[1];
  if (kind == kEscape) return is_whole_sequence(bytes.substr(1));  // Alt with an escape key
  if (kind == 'O') return bytes.size() >= 3;
  if (kind != '[') return true;  // Alt and a key
  // CSI: parameter and intermediate bytes, then a final byte from '@' to '~'. The Linux
  // console's function keys put a second '[' and a letter after the first.
  std::size_t at = 2;
  if (at < bytes.size() && bytes[at] == '[') return bytes.size() >= 4;
  while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x3F)
    ++at;
  return at < bytes.size();
}

}  // namespace

bool is_whole_key(std::string_view bytes) {
  if (bytes.empty()) return false;
  if (bytes[0] == kEscape) return is_whole_sequence(bytes);
  std::size_t length = utf8_length(static_cast<unsigned char>(bytes[0]));
  for (std::size_t i = 1; i < length && i < bytes.size(); ++i) {
    // A byte that cannot go on the character ends it early: the key is what came.
    if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80) return true;
  }
  return bytes.size() >= length;
}

}  // namespace velko
