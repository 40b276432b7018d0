#pragma once

#include <string>
#include <string_view>

namespace velko {

// `text` as bash reads it back, for a command on standard error that the user may paste: as it
// is when every byte is one the shell leaves alone, else quoted; with bash's $'...' and \xHH
// for each byte that printable_name escapes, since a copy from the terminal would not carry
// that byte.
std::string shell_word(std::string_view text, bool utf8);

}  // namespace velko
