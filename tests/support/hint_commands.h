#pragma once

#include <string>
#include <vector>

namespace velko::test_support {

// `text` with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to);

// The commands of the hint line in `errors`, each after the last ": " of its way; several ways
// are told apart by "; or ". None for errors without a hint, or a hint that offers no command.
std::vector<std::string> remedies_of(const std::string& errors);

}  // namespace velko::test_support
