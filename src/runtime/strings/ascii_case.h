#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace velko {

// The run-time's case mappings: only the ASCII letters change; every other byte, 128 to 255
// included, stays as it is, whatever the locale.
constexpr char upper_cased(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
constexpr char lower_cased(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// `text` with a to z upper-cased.
inline std::string upper_cased_text(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    c = upper_cased(c);
  return out;
}

// Whether `typed` with a to z upper-cased is `upper`, a text without small letters.
constexpr bool same_upper_cased(std::string_view typed, std::string_view upper) {
  return std::equal(typed.begin(), typed.end(), upper.begin(), upper.end(),
                    [](char t, char u) { return upper_cased(t) == u; });
}

}  // namespace velko
