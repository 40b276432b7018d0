#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velko {

// Which bytes of `text` a terminal would act on, or show as some other character, were they
// written raw: C0 controls and DEL; C1 controls, raw or in their UTF-8 form (xterm and the
// Linux console take U+009B for CSI); and, where the locale is UTF-8, every byte that is no
// part of a whole UTF-8 character, or in any other locale every byte above 127. A copy of
// such a byte from the terminal would not name the same file.
std::vector<bool> escaped_bytes(std::string_view text, bool utf8);

// `name` for a line of standard error: each byte of escaped_bytes stands as \xHH.
std::string printable_name(std::string_view name, bool utf8);

// Appends `c` as \xHH.
void append_hex_escape(std::string& text, char c);

}  // namespace velko
