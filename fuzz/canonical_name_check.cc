/*
 * Turns fuzz bytes into a typed name and a current directory, reduces the name with canonical_name
 * and returns the first broken rule as text, "" when all hold. decode_name_input copies the
 * directory's components but leaves the typed name as a view, so the input bytes must outlive the
 * check_name call. check_name first tests the directory's components, then judges either the error
 * raised or the name returned, and last feeds that name back in.
 */
#include "canonical_name_check.h"

#include <algorithm>
#include <optional>
#include <sstream>

#include "runtime/errors/raise_error.h"
#include "runtime/files/canonical_name.h"
#include "runtime/strings/ascii_case.h"

namespace velko::fuzzing {
namespace {

constexpr std::size_t kLongestName = 129;

std::string quoted(std::string_view bytes) {
  std::ostringstream out;
  out << '"';
  for (char ch : bytes) {
    // Where char is signed, a byte such as 0x80 would be negative, pass for a control byte and
    // print as ffffff80; as unsigned it prints \x80.
    auto c = static_cast<unsigned char>(ch);
    if (c >= 32 && c < 127 && c != '"') {
      out << ch;
    } else {
      out << "\\x" << std::hex << static_cast<int>(c) << std::dec;
    }
  }
  out << '"';
  return out.str();
}

bool has_lower_case(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// A component as the 8.3 shape leaves it: up to 8 bytes, then at most one dot and up to 3.
bool is_shaped(std::string_view component) {
  if (component.empty()) return true;
  if (component.front() == '.') return false;
  std::size_t dot = component.find('.');
  if (dot == std::string_view::npos) return component.size() <= 8;
  std::string_view extension = component.substr(dot + 1);
  // The dot's index is the length of the base: ABCDEFGH.TXT has 8 and 3 and passes, ABCDEFGHI.T
  // has 9 and fails. A.B.C leaves B.C, short enough but with a second dot.
  return dot <= 8 && extension.size() <= 3 && extension.find('.') == std::string_view::npos;
}

// Whether the host's component stands in a canonical name as its reduced name would if typed.
bool reduces_to_a_canonical_component(const std::string& part) {
  std::optional<std::string> reduced = reduced_name(part);
  if (!reduced) return false;
  try {
    // The leading backslash roots the name, so no current directory is needed: a reduced A.TXT
    // must come back as C:\A.TXT.
    return canonical_name("\\" + *reduced, {}).text == "C:\\" + *reduced;
  } catch (const RunTimeError&) {
    return false;
  }
}

}  // namespace

NameInput decode_name_input(std::string_view input) {
  NameInput decoded;
  if (input.empty()) return decoded;
  int parts = static_cast<unsigned char>(input[0]) % 4;
  input.remove_prefix(1);
  for (int i = 0; i < parts && !input.empty(); ++i) {
    // The loop condition ensures a length byte is there, so size() - 1 cannot wrap. A length byte
    // of 21 asks for 5 bytes, or takes what is left if fewer.
    std::size_t length =
        std::min<std::size_t>(static_cast<unsigned char>(input[0]) % 16, input.size() - 1);
    std::string part(input.substr(1, length));
    input.remove_prefix(1 + length);
    // Done after the length is consumed, so the following parts keep their place; a part of
    // slashes alone disappears, and the directory may be shorter than the first byte says.
    std::erase(part, '/');
    if (!part.empty()) decoded.current_directory.push_back(std::move(part));
  }
  decoded.typed = input;
  return decoded;
}

std::string check_name(const NameInput& input) {
  // The rule a hint names must be the one that refuses the component ("." and ".." are not
  // names of entries, and are taken apart before either is asked).
  for (const std::string& part : input.current_directory) {
    if (part == "." || part == "..") continue;
    if ((component_fault(part, false).fault == NameFault::none) != reduced_name(part).has_value()) {
      return "component_fault and reduced_name disagree on " + quoted(part);
    }
  }
  std::string_view typed = input.typed;
  bool has_drive = typed.size() >= 2 && typed[1] == ':';
  // For "d:x" the drive is D and the rest "x", which is not rooted; without a colon in second
  // place the drive is C.
  char drive = has_drive ? upper_cased(typed[0]) : 'C';
  std::string_view after_drive = has_drive ? typed.substr(2) : typed;
  bool rooted = !after_drive.empty() && (after_drive[0] == '\\' || after_drive[0] == '/');

  CanonicalName name;
  try {
    name = canonical_name(typed, input.current_directory);
  } catch (const RunTimeError& e) {
    switch (e.number) {
      case ErrorNumber::bad_file_name_or_number:
        return typed.empty() ? "" : "52 for a name that is not empty";
      case ErrorNumber::bad_file_name:
        return typed.empty() ? "64 for the empty name" : "";
      case ErrorNumber::device_unavailable:
        // "D:X" may raise 68, since it depends on that drive's current directory; "D:\X" and "C:X"
        // may not.
        return drive != 'C' && !rooted ? "" : "68 for a name that needs no other drive";
      default:
        return "error " + std::to_string(int(e.number));
    }
  }
  const std::string& text = name.text;
  if (typed.empty()) return "no error for the empty name";
  if (text.size() > kLongestName) return "a canonical name of " + std::to_string(text.size());
  if (text.size() < 2 || text[0] != drive || text[1] != ':') {
    return "canonical name " + quoted(text) + " does not start with its drive";
  }
  for (const CanonicalName::Component& part : name.components) {
    if (part.from_host) continue;
    if (has_lower_case(part.text)) return "a-z left in " + quoted(text);
    if (!is_shaped(part.text)) return "component " + quoted(part.text) + " is not 8.3-shaped";
  }
  // A host component that does not survive reduction could not be typed back, so the last rule is
  // skipped. An empty directory passes this test and the rule applies.
  if (!std::all_of(input.current_directory.begin(), input.current_directory.end(),
                   reduces_to_a_canonical_component)) {
    return "";
  }
  try {
    CanonicalName again = canonical_name(text, input.current_directory);
    if (again.text != text) return quoted(text) + " reduces to " + quoted(again.text);
  } catch (const RunTimeError& e) {
    return quoted(text) + " typed again raises " + std::to_string(int(e.number));
  }
  return "";
}

}  // namespace velko::fuzzing
