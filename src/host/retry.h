#pragma once

#include <cerrno>

namespace velko {

// Runs a system call again for as long as a signal interrupts it (-1 with EINTR).
template <class Call>
auto retry(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace velko
