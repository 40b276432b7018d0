// Arbitrary bytes as a source file, read item by item under several read limits.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "item_reader_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velko::fuzzing;
  ItemReadInput input = decode_item_read_input({reinterpret_cast<const char*>(data), size});
  std::string broken = check_item_reads(input.file, input.setup);
  if (!broken.empty()) {
    std::fprintf(stderr, "item reader: %s\n", broken.c_str());
    std::abort();
  }
  return 0;
}
