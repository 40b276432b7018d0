// Arbitrary typed names, reduced against a current directory drawn from the input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "canonical_name_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velko::fuzzing;
  std::string broken = check_name(decode_name_input({reinterpret_cast<const char*>(data), size}));
  if (!broken.empty()) {
    std::fprintf(stderr, "canonical name: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
