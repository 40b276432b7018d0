#pragma once

#include <chrono>
#include <thread>

namespace velko::testing {

inline void sleep_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace velko::testing
