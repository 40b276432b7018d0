#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velko {

// The host's one drive, the root of the file system; it is also the current drive.
inline constexpr char kHostDrive = 'C';

// A file name reduced to its canonical, upper-cased, 8.3-shaped full path, such as
// C:\LOGS\LOG.1. Two names with the same canonical name are the same file.
struct CanonicalName {
  struct Component {
    char separator;    // the '\' or '/' before it, as typed
    std::string text;  // as it stands in the canonical name; empty after a trailing separator
    // As the user typed it or, for a component of the current directory, as the host spells
    // it.
    std::string spelling;
    bool from_host = false;
  };

  char drive = kHostDrive;
  std::vector<Component> components;
  std::string text;
  // A name that starts from the current directory, and how many of that directory's
  // components its ".." components climbed out of: the host finds it from the working
  // directory itself, never from a path of that directory's name.
  bool from_current_directory = false;
  std::size_t climbed = 0;
};

// Reduces a typed file name, relative to `current_directory` (the host's components of the
// current directory of drive C, each standing in the name as its reduced name when it has
// one and upper-cased when it has none). Raises 52 for an empty name, 68 when the name needs
// the current directory of another drive, and 64 for a name that cannot be reduced.
CanonicalName canonical_name(std::string_view typed,
                             const std::vector<std::string>& current_directory);

// Whether `c` separates the components of a typed name, as '\' and '/' both do.
constexpr bool is_separator(char c) {
  return c == '\\' || c == '/';
}

// A typed name without the drive letter and colon that may lead it.
constexpr std::string_view without_drive(std::string_view typed) {
  return typed.size() >= 2 && typed[1] == ':' ? typed.substr(2) : typed;
}

// Whether a typed file name starts from the current directory of its drive: no separator
// leads it once a drive letter and colon are left off.
bool needs_current_directory(std::string_view typed);

// The name a host directory entry answers to besides its own: the entry's name reduced as a
// typed component is, upper-cased and 8.3-shaped. Nothing for a name those rules refuse (a
// refused byte, a leading dot, a second dot).
std::optional<std::string> reduced_name(std::string_view entry);

// Why a typed component has no reduced name, in the terms a user can act on.
enum class NameFault {
  none,
  leading_dot,   // begins with a dot (and is not "." or "..")
  refused_byte,  // holds a byte that no name may hold
  long_base,     // more than eight bytes before a dot
  second_dot,    // a second dot
};
struct ComponentFault {
  NameFault fault = NameFault::none;
  char byte = 0;  // the refused byte
};
// The first rule that `component` breaks; the last component of a name also refuses the
// wildcards '*' and '?' when `last` is set.
ComponentFault component_fault(std::string_view component, bool last);

}  // namespace velko
