/*
 * Blocks only the calling thread, for at least `ms` milliseconds.
 */
#pragma once

#include <chrono>
#include <thread>

namespace velko::test_support {

inline void sleep_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace velko::test_support
