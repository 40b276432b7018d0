#pragma once

#include <optional>
#include <string_view>

#include "runtime/files/file_mode.h"

namespace velko {

enum class HostDevice;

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

// The host's device for the device word, opened for `mode`. Raises 54 for a mode that the
// device does not transfer in (only the keyboard is read, only the screen and the printers
// are written; a serial port goes both ways), 64 for a printer's options other than none or
// BIN, and 68 for PIPE, which the host has none of.
HostDevice host_device(const DeviceWord& word, FileMode mode);

}  // namespace velko
