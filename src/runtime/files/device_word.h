#pragma once

#include <optional>
#include <string_view>

namespace velko {

enum class Device { keyboard, screen, console, printer, serial, pipe };

// A name such as "LPT1:BIN" that names a device instead of a file.
struct DeviceWord {
  Device device;
  int unit = 0;              // 1 to 3 for the printers, 1 or 2 for the serial ports
  std::string_view options;  // the text after the colon
};

// The device that `name` names: at least five bytes, the fifth a colon, the first four a
// device word in any case. Any other name is a file name.
std::optional<DeviceWord> device_word(std::string_view name);

}  // namespace velko
