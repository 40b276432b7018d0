#pragma once

#include <functional>
#include <string>

namespace velko::test_support {

// A log of one upper and one lower line, for a run that reads it from a FIFO.
inline const std::string kLog = "A upper\r\nb lower\r\n";

// Feeds kLog to both passes of a run on the FIFO at `path`, calling `between` once the first
// pass has it, and waiting at most `deadline_ms` for each pass to open the FIFO. Each pass
// opens it anew; the second writer must not come before the first pass has closed it, which
// is when the upper file (`path` and U) is complete.
void feed_both_passes(const std::string& path, const std::function<void()>& between = {},
                      int deadline_ms = 1000);

}  // namespace velko::test_support
