#pragma once

namespace velko {

// What open is asked for besides the name and the file number.
enum class FileMode { input = 1, output = 2 };
inline constexpr int kDefaultBufferRequest = -1;  // the default buffer of 512 bytes

}  // namespace velko
