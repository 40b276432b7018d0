/*
 * Recognises a device word at the head of a name and maps it, with the open mode, to a host
 * device. device_word only takes the name apart; host_device then refuses unsuitable modes and,
 * for printers alone, unknown options.
 */
#include "runtime/files/device_word.h"

#include "host/file_host.h"
#include "runtime/errors/raise_error.h"
#include "runtime/strings/ascii_case.h"

namespace velko {
namespace {

struct Word {
  std::string_view text;
  Device device;
  int unit;
};

constexpr Word kWords[] = {
    {"KYBD", Device::keyboard, 0}, {"SCRN", Device::screen, 0},  {"CONS", Device::console, 0},
    {"LPT1", Device::printer, 1},  {"LPT2", Device::printer, 2}, {"LPT3", Device::printer, 3},
    {"COM1", Device::serial, 1},   {"COM2", Device::serial, 2},  {"PIPE", Device::pipe, 0},
};

bool is_printer_option(std::string_view options) {
  return options.empty() || same_upper_cased(options, "BIN");
}

}  // namespace

std::optional<DeviceWord> device_word(std::string_view name) {
  // The size test guards name[4]. "lpt1:bin" gives the printer, unit 1 and options "bin"; the
  // options point into `name`, so the result must not outlive its text.
  if (name.size() < 5 || name[4] != ':') return std::nullopt;
  for (const Word& word : kWords) {
    if (same_upper_cased(name.substr(0, 4), word.text))
      return DeviceWord{word.device, word.unit, name.substr(5)};
  }
  return std::nullopt;
}

HostDevice host_device(const DeviceWord& word, FileMode mode) {
  bool input = mode == FileMode::input;
  switch (word.device) {
    case Device::keyboard:
      if (!input) raise_error(ErrorNumber::bad_file_mode);
      return HostDevice::keyboard;
    case Device::screen:
    case Device::console:
      if (input) raise_error(ErrorNumber::bad_file_mode);
      return HostDevice::standard_output;
    case Device::printer:
      // The mode is tested before the options, so LPT1:XYZ opened for input reports the bad mode.
      if (input) raise_error(ErrorNumber::bad_file_mode);
      if (!is_printer_option(word.options)) raise_error(ErrorNumber::bad_file_name);
      return HostDevice::printer;
    case Device::serial:
      return HostDevice::serial_port;
    case Device::pipe:
      raise_error(ErrorNumber::device_unavailable);
  }
  // Reached only by a value outside the enumerators, since each case above returns or raises.
  return HostDevice::serial_port;
}

}  // namespace velko
