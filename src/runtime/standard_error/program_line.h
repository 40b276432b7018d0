#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

// Every line velko writes on standard error starts with the program's name, so that whoever
// reads the errors of many programs at once (a cron job's mail, a BBS event's log) knows whose
// line it is.
namespace velko {

inline constexpr std::string_view kLineStart = "velko: ";

// "velko: TEXT" and a line feed.
inline std::string program_line(std::string_view text) {
  std::string line(kLineStart);
  line += text;
  line += '\n';
  return line;
}

// A program line whose whole text is known when the program is built, held without asking for
// memory: for a run that has none left. `Size` counts the literal's closing NUL, which the line
// leaves out.
template <std::size_t Size>
class FixedProgramLine {
 public:
  // `text` is the line after its start, line feed included.
  constexpr explicit FixedProgramLine(const char (&text)[Size]) {
    std::copy(kLineStart.begin(), kLineStart.end(), bytes_);
    std::copy(text, text + Size - 1, bytes_ + kLineStart.size());
  }
  constexpr std::string_view view() const { return {bytes_, sizeof bytes_}; }

 private:
  char bytes_[kLineStart.size() + Size - 1] = {};
};

}  // namespace velko
