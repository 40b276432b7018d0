#pragma once

#if !defined(__clang__)
#include <source_location>
#endif

namespace velko {

// Where a call in the program's code stands, captured as the default argument of each
// service the program calls. Clang 14 has no std::source_location with this library, and
// GCC 12 no __builtin_COLUMN, so each compiler gets the builtins it has.
struct CallSite {
  const char* file = "";
  unsigned line = 0;
  unsigned column = 0;

#if defined(__clang__)
  static constexpr CallSite here(const char* file = __builtin_FILE(),
                                 unsigned line = __builtin_LINE(),
                                 unsigned column = __builtin_COLUMN()) {
    return {file, line, column};
  }
#else
  static constexpr CallSite here(std::source_location at = std::source_location::current()) {
    return {at.file_name(), at.line(), at.column()};
  }
#endif
};

}  // namespace velko
