#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace velko {

// Where a terminal's whole answer to a query stands among the bytes read: its first byte and
// its length.
struct AnswerSpan {
  std::size_t at = 0;
  std::size_t length = 0;
};

// Finds the first whole answer among the bytes read from a terminal; nothing when there is none.
using FindAnswer = std::optional<AnswerSpan> (*)(std::string_view bytes);

}  // namespace velko
