#pragma once

#include <cstdint>

#include "runtime/errors/call_site.h"

namespace velko {

// A point in the program's code, as segment:offset.
struct ErrorLocation {
  std::uint16_t segment = 0;
  std::uint16_t offset = 0;
  friend bool operator==(ErrorLocation, ErrorLocation) = default;
};

// The location of a call site of the program's code: each source file of the program is a
// code segment of its own, and the offset grows with the line and the column of the call,
// so every call site has its own address, and the same address in every build.
ErrorLocation location_of(const CallSite& call);

}  // namespace velko
