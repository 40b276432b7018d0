#include "runtime/files/device_word.h"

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

bool same_letters(std::string_view typed, std::string_view word) {
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = typed[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != word[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<DeviceWord> device_word(std::string_view name) {
  if (name.size() < 5 || name[4] != ':') return std::nullopt;
  for (const Word& word : kWords) {
    if (same_letters(name, word.text)) return DeviceWord{word.device, word.unit, name.substr(5)};
  }
  return std::nullopt;
}

}  // namespace velko
