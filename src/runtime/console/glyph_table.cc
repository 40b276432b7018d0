/*
 * Builds the 256 strings a terminal is sent for the character codes, first as UTF-8 and then, in
 * any other locale, replaced entry by entry from the host's conversion.
 */
#include "runtime/console/glyph_table.h"

#include <vector>

#include "host/terminal_host.h"
#include "runtime/console/code_page_437.h"

namespace velko {

GlyphTable::GlyphTable() {
  for (int code = 0; code < 256; ++code)
    glyphs_[code] = glyph_utf8(static_cast<std::uint8_t>(code));
}

GlyphTable GlyphTable::for_locale_of(TerminalHost& host) {
  GlyphTable table;
  if (host.uses_utf8()) return table;
  std::vector<char32_t> characters(256);
  for (int code = 0; code < 256; ++code)
    characters[code] = glyph_code_point(static_cast<std::uint8_t>(code));
  std::vector<std::string> converted = host.in_locale(characters);
  for (int code = 0; code < 256; ++code) {
    bool ascii = code >= 32 && code < 127;
    if (ascii || code == 0) {
      table.glyphs_[code] = code == 0 ? ' ' : static_cast<char>(code);
    } else {
      // A converted list that is too short, or an empty entry in it, gives '?', so each of these
      // codes still sends something.
      table.glyphs_[code] = code < static_cast<int>(converted.size()) && !converted[code].empty()
                                ? converted[code]
                                : "?";
    }
  }
  return table;
}

}  // namespace velko
