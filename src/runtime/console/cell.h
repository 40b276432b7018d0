#pragma once

#include <cstdint>

namespace velko {

// An attribute byte: bits 0-3 foreground colour, 4-6 background colour, 7 blink.
using Attribute = std::uint8_t;

inline constexpr Attribute kStartAttribute = 0x07;  // light grey on black

constexpr int foreground_of(Attribute a) {
  return a & 0x0F;
}
constexpr int background_of(Attribute a) {
  return (a >> 4) & 0x07;
}
constexpr bool blinks(Attribute a) {
  return (a & 0x80) != 0;
}

// One character cell of the screen: the byte as printed, and its attribute.
struct Cell {
  std::uint8_t code = ' ';
  Attribute attribute = kStartAttribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

}  // namespace velko
