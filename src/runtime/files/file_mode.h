#pragma once

#include <cstddef>

namespace velko {

// What open is asked for besides the name and the file number.
enum class FileMode { input = 1, output = 2 };
// The buffer request that asks for the default buffer, and that buffer's size in bytes.
inline constexpr int kDefaultBufferRequest = -1;
inline constexpr std::size_t kDefaultBufferSize = 512;

}  // namespace velko
