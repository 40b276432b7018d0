#pragma once

#include <string>
#include <vector>

#include "runtime/errors/error_number.h"
#include "runtime/run_options.h"
#include "support/fake_host.h"

namespace velko::test_support {

// What successive reads of a source deliver while the end-of-file test gives 0, and the
// error that stopped them, if any.
struct ItemList {
  std::vector<std::string> items;
  ErrorNumber error = ErrorNumber::none;
};

// Reads `source` (which must exist on `host`) item by item as the pass does, in a run with
// `options` (--large: a string space without a bound).
ItemList read_all_items(FakeHost& host, const std::string& source, RunOptions options = {});

// The same for a file holding `bytes`, read `read_limit` bytes at a time at most.
ItemList read_all_items(const std::string& bytes, std::size_t read_limit = 512,
                        RunOptions options = {});

}  // namespace velko::test_support
