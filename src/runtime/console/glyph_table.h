#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velko {

class TerminalHost;

// What a terminal is sent to show each code's glyph from code page 437, one column each:
// UTF-8 in a UTF-8 locale; in another, the locale's own character set, and '?' for a glyph
// it has no character for. Code 0 shows as a blank.
class GlyphTable {
 public:
  // UTF-8.
  GlyphTable();
  // As the host's locale writes them.
  static GlyphTable for_locale_of(TerminalHost& host);

  std::string_view operator[](std::uint8_t code) const { return glyphs_[code]; }

 private:
  // On the heap: a table held in place is 8 KiB, and every frame that may make one, the
  // start of every run among them, would grow by that much stack whether it makes one or not.
  std::vector<std::string> glyphs_ = std::vector<std::string>(256);
};

}  // namespace velko
