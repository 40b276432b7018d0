#pragma once

#include <string>
#include <vector>

#include "runtime/errors/error_number.h"
#include "support/fake_host.h"

namespace velko::testing {

// What successive reads of a source deliver while the end-of-file test gives 0, and the
// error that stopped them, if any.
struct ItemList {
  std::vector<std::string> items;
  ErrorNumber error = ErrorNumber::none;
};

// Reads `source` (which must exist on `host`) item by item as the pass does.
ItemList read_all_items(FakeHost& host, const std::string& source);

// The same for a file holding `bytes`, read `read_limit` bytes at a time at most.
ItemList read_all_items(const std::string& bytes, std::size_t read_limit = 512);

}  // namespace velko::testing
