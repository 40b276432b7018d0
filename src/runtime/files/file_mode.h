#pragma once

namespace velko {

enum class FileMode { input = 1, output = 2 };

}  // namespace velko
