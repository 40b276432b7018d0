#pragma once

#include <string>
#include <string_view>

namespace velko::test_support {

// Opens the FIFO at `path` for writing as soon as a reader has it open, waiting at most
// `deadline_ms` for one: a test whose reader never comes fails instead of hanging. Returns the
// descriptor, blocking from then on, or -1.
int open_fifo_for_writing(const std::string& path, int deadline_ms = 1000);

// Writes `bytes` into the FIFO at `path` once a reader has opened it, and closes it; false when
// no reader came within `deadline_ms` or the write fell short.
bool feed_fifo(const std::string& path, std::string_view bytes, int deadline_ms = 1000);

}  // namespace velko::test_support
