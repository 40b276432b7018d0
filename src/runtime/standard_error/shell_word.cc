/*
 * Picks the lightest of three forms: bare, '...' or $'...'.
 */
#include "runtime/standard_error/shell_word.h"

#include <algorithm>
#include <vector>

#include "runtime/standard_error/printable.h"

namespace velko {

std::string shell_word(std::string_view text, bool utf8) {
  constexpr std::string_view kPlain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789._/+-=:,@%";
  // An empty text must be quoted, as '', or the shell would see no word.
  if (!text.empty() && text.find_first_not_of(kPlain) == std::string_view::npos) {
    return std::string(text);
  }
  std::vector<bool> escaped = escaped_bytes(text, utf8);
  // One escaped byte puts the whole word in $'...'.
  bool ansi_c = std::find(escaped.begin(), escaped.end(), true) != escaped.end();
  std::string quoted = ansi_c ? "$'" : "'";
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (escaped[i]) {
      append_hex_escape(quoted, c);
    } else if (c == '\'') {
      // In plain quotes, it's becomes 'it'\''s'.
      quoted += ansi_c ? "\\'" : "'\\''";
    } else if (c == '\\' && ansi_c) {
      // Only $'...' treats a backslash as special.
      quoted += "\\\\";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace velko
