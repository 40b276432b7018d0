#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velko::fuzzing {

// A typed name and the host's current directory it is reduced against.
struct NameInput {
  std::vector<std::string> current_directory;
  std::string_view typed;
};

// The first byte gives the number of components of the current directory (0 to 3); each
// is a length byte and that many bytes, without the '/' a host component cannot hold; the
// rest is the typed name.
NameInput decode_name_input(std::string_view input);

// Reduces the typed name and returns the first broken rule, or "" when there is none:
//   - it fails only with 52 (exactly for the empty name), 64, or 68 (only for a relative
//     name on a drive other than C);
//   - a canonical name is at most 129 bytes, starts with its drive and a colon, and every
//     component that came from the typed name is upper-cased and 8.3-shaped;
//   - when the current directory's components reduce to canonical components, the canonical
//     name typed again reduces to itself.
std::string check_name(const NameInput& input);

}  // namespace velko::fuzzing
