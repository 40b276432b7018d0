#include "runtime/files/device_word.h"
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

}  // namespace

std::optional<DeviceWord> device_word(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return std::nullopt;
  for (const Word& word : kWords) {
    if (same_upper_cased(name.substr(0, 4), word.text))
      return DeviceWord{word.device, word.unit, name.substr(5)};
  }
  return std::nullopt;
}

}  // namespace velko
