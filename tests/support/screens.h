#pragma once

#include <string>
#include <vector>

// What velko's screen shows, as lines without their line ends: the texts the tests expect,
// written once.
namespace velko::test_support {

using Lines = std::vector<std::string>;

inline Lines operator+(Lines a, const Lines& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Joins lines, each ended by CR LF.
inline std::string crlf(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

// Joins lines, each ended by a line feed alone, as standard error's lines are.
inline std::string lf(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\n";
  return text;
}

// The lines of a text, without their CR LF.
inline Lines lines_of(const std::string& text) {
  Lines lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The items that go to the upper file (first byte no small letter) or to the lower one (first
// byte no capital), in their order; an empty item goes to both.
inline Lines kept(const Lines& items, bool upper) {
  Lines out;
  for (const std::string& item : items) {
    char c = item.empty() ? '0' : item[0];
    bool small = c >= 'a' && c <= 'z', capital = c >= 'A' && c <= 'Z';
    if (upper ? !small : !capital) out.push_back(item);
  }
  return out;
}

// The banner up to the empty line before the first pass. A name that does not fit on the
// 80-column line after "SCANNING " (72 bytes or more) starts on a line of its own.
inline Lines banner(const std::string& scanning) {
  Lines lines = {"", "Tarnwick", "A transfer-log splitter, written by the velko developers", ""};
  if (scanning.size() >= 72) {
    lines = lines + Lines{"SCANNING ", scanning};
  } else {
    lines.push_back("SCANNING " + scanning);
  }
  lines.push_back("");
  return lines;
}

inline const Lines kErrorScreen = {
    "An error occured.",
    "",
    "Format VELKO [Filename.X]",
    "     (where X is some number)",
    "     Output:",
    "          Filename.XU (contains upper case)",
    "          Filename.XD (contains lower case)",
    "",
    "If problems are encountered, please contact the velko maintainers",
    "through the issue tracker of the velko project.",
    "",
};

// The lines of a successful run's screen.
inline Lines success_lines(const std::string& scanning, const Lines& upper, const Lines& lower) {
  return banner(scanning) + Lines{scanning + "U:"} + upper + Lines{"", scanning + "D:"} + lower +
         Lines{"", "", "Conversion complete."};
}

// A successful run's screen, redirected.
inline std::string success_screen(const std::string& scanning, const Lines& upper,
                                  const Lines& lower) {
  return crlf(success_lines(scanning, upper, lower));
}

// A run that failed before its first summary.
inline std::string error_screen(const std::string& scanning) {
  return crlf(banner(scanning) + kErrorScreen);
}

// A failure in the lower pass: the upper summary stands above the error screen.
inline std::string lower_pass_error_screen(const std::string& scanning, const Lines& upper) {
  return crlf(banner(scanning) + Lines{scanning + "U:"} + upper + Lines{""} + kErrorScreen);
}

}  // namespace velko::test_support
