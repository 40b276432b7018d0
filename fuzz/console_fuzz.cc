// Arbitrary prints and colours on a console over the terminal display, checked against a
// terminal emulator.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velko::fuzzing;
  std::string broken = check_console({reinterpret_cast<const char*>(data), size});
  if (!broken.empty()) {
    std::fprintf(stderr, "console: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
