/*
 * Reduces a typed file name to one full path, so that different spellings compare equal.
 * canonical_name takes off the drive, lays down the current directory's components when no
 * separator leads the rest, then splits the rest and hands each token to add_typed, which pushes a
 * shaped component or, for "..", pops the last one. The text is joined from what remains.
 * component_fault holds the naming rules, and reduced_name applies them before shaping, for typed
 * components and directory entries alike.
 */
#include "runtime/files/canonical_name.h"

#include "runtime/errors/raise_error.h"
#include "runtime/strings/ascii_case.h"
#include "runtime/strings/byte_set.h"

namespace velko {
namespace {

constexpr std::size_t kMaxCanonicalLength = 129;
constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtensionLength = 3;

[[noreturn]] void bad_name() {
  raise_error(ErrorNumber::bad_file_name);
}

// Besides the control bytes, no name may hold these.
constexpr ByteSet kRefusedPunctuation("\"+,:;<=>[]|");

// The cast keeps bytes from 128 up out of the control range where char is signed.
bool is_refused(char c) {
  return static_cast<unsigned char>(c) < 32 || kRefusedPunctuation.contains(c);
}

// The 8.3 shape of a component that breaks no rule: a ninth byte before the dot starts the
// extension, and the extension keeps three bytes and drops the rest.
std::string shaped(std::string_view component) {
  // LOGFILE2024 becomes LOGFILE2.024, and LOG.HTML becomes LOG.HTM.
  std::string out;
  bool in_extension = false;
  std::size_t base = 0, extension = 0;
  for (char c : component) {
    if (c == '.') {
      in_extension = true;
      out += '.';
      continue;
    }
    if (!in_extension && base == kBaseLength) {
      in_extension = true;
      out += '.';
    }
    if (!in_extension) {
      out += c;
      ++base;
    } else if (extension < kExtensionLength) {
      out += c;
      ++extension;
    }
  }
  return out;
}

struct Token {
  char separator;
  std::string_view text;
};

// A trailing separator yields an empty last token, so the reduced name keeps that separator at its
// end.
std::vector<Token> split(std::string_view rest, char first_separator) {
  std::vector<Token> tokens;
  char separator = first_separator;
  for (;;) {
    std::size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end]))
      ++end;
    tokens.push_back({separator, rest.substr(0, end)});
    if (end == rest.size()) return tokens;
    separator = rest[end];
    rest.remove_prefix(end + 1);
  }
}

void add_typed(CanonicalName& name, const Token& token, bool last) {
  // reduced_name lets wildcards through, so the last component is checked for them here.
  if (last && token.text.find_first_of("*?") != std::string_view::npos) bad_name();
  auto& parts = name.components;
  if (token.text == "." || token.text == "..") {
    if (token.text == "..") {
      if (parts.empty()) bad_name();  // would climb above the root
      parts.pop_back();
    }
    // A name that ends in a dot component names a directory, as if a separator followed.
    if (last) parts.push_back({token.separator, "", "", false});
    return;
  }
  std::optional<std::string> text = reduced_name(token.text);
  if (!text) bad_name();
  parts.push_back({token.separator, std::move(*text), std::string(token.text), false});
}

}  // namespace

CanonicalName canonical_name(std::string_view typed,
                             const std::vector<std::string>& current_directory) {
  if (typed.empty()) raise_error(ErrorNumber::bad_file_name_or_number);
  CanonicalName name;
  std::string_view rest = without_drive(typed);
  if (rest.size() != typed.size()) name.drive = upper_cased(typed[0]);

  char first_separator = '\\';
  if (needs_current_directory(typed)) {
    // D:X is refused here because it needs that drive's current directory; D:\X does not and is
    // reduced like any other name.
    if (name.drive != kHostDrive) raise_error(ErrorNumber::device_unavailable);
    name.from_current_directory = true;
    name.components.reserve(current_directory.size() + 1);
    for (const std::string& part : current_directory) {
      name.components.push_back(
          {'\\', reduced_name(part).value_or(upper_cased_text(part)), part, true});
    }
  } else {
    // needs_current_directory was false, so rest is not empty and begins with a separator.
    first_separator = rest[0];
    rest.remove_prefix(1);
  }

  std::vector<Token> tokens = split(rest, first_separator);
  name.components.reserve(name.components.size() + tokens.size());
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    add_typed(name, tokens[i], i + 1 == tokens.size());
  }

  if (name.from_current_directory) {
    // Host components form a prefix, since typed ones are pushed after them and ".." pops from the
    // end. From \A\B, "..\B" pops the host's B and pushes a typed one: one is kept and climbed is
    // 1, although the text is the same.
    std::size_t kept = 0;
    while (kept < name.components.size() && name.components[kept].from_host)
      ++kept;
    name.climbed = current_directory.size() - kept;
  }
  name.text = {name.drive, ':'};
  for (const auto& part : name.components)
    (name.text += part.separator) += part.text;
  // The limit counts drive, colon and separators, and is measured after shaping, so a longer typed
  // name can still pass.
  if (name.text.size() > kMaxCanonicalLength) bad_name();
  return name;
}

bool needs_current_directory(std::string_view typed) {
  std::string_view rest = without_drive(typed);
  return rest.empty() || !is_separator(rest[0]);
}

std::optional<std::string> reduced_name(std::string_view entry) {
  // "." and ".." break no rule as components of a typed name, but are no entry's other name.
  if (entry.starts_with('.') || component_fault(entry, false).fault != NameFault::none) {
    return std::nullopt;
  }
  return shaped(upper_cased_text(entry));
}

ComponentFault component_fault(std::string_view component, bool last) {
  if (component == "." || component == "..") return {};
  if (!component.empty() && component[0] == '.') return {NameFault::leading_dot};
  for (char c : component) {
    if (is_refused(c) || (last && (c == '*' || c == '?'))) {
      return {NameFault::refused_byte, c};
    }
  }
  std::size_t dot = component.find('.');
  if (dot == std::string_view::npos) return {};
  // ABCDEFGH.TXT has its dot at index 8 and passes; ABCDEFGHI.TXT has it at 9 and is refused.
  // Without a dot a long base is no fault, because shaped splits it.
  if (dot > kBaseLength) return {NameFault::long_base};
  if (component.find('.', dot + 1) != std::string_view::npos) return {NameFault::second_dot};
  return {};
}

}  // namespace velko
