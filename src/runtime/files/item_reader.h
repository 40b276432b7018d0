#pragma once

#include <cstddef>

#include "runtime/strings/byte_string.h"
#include "runtime/strings/string_space.h"

namespace velko {

class InputCursor;
class StringBuffer;

// What a run may change of the scan: whether a line feed alone ends a line, and the longest
// scanned text.
struct ItemRules {
  bool line_feed_ends_line = false;
  std::size_t longest = StringSpace::kMaxLength;  // bytes of scanned text with its terminator
};

// Scans the next item: it ends at a comma, at a carriage return (with the line feed after
// it) or at the end of data; a line feed alone joins lines; leading blanks go, trailing
// blanks are trimmed, and a leading double quote quotes the item, commas and line ends
// included. The scanned text grows in the string space. Raises 62 when nothing but blanks
// is left, 5 when the scanned text with its terminator passes `rules.longest` bytes, 14 when it
// does not fit. The text is scanned into `reused` when one is given. Under rules that let a line
// feed end a line, it ends one wherever a carriage return does (a CR LF pair is still one).
ByteString read_item(InputCursor& in, StringSpace& space, const ItemRules& rules,
                     StringBuffer* reused = nullptr);

}  // namespace velko
