#pragma once

#include "runtime/strings/byte_string.h"

namespace velko {

class InputCursor;
class StringBuffer;
class StringSpace;

// Scans the next item: it ends at a comma, at a carriage return (with the line feed after
// it) or at the end of data; a line feed alone joins lines; leading blanks go, trailing
// blanks are trimmed, and a leading double quote quotes the item, commas and line ends
// included. The scanned text grows in the string space. Raises 62 when nothing but blanks
// is left, 5 when the scanned text passes 32,766 bytes, 14 when it does not fit. The text is
// scanned into `reused` when one is given.
ByteString read_item(InputCursor& in, StringSpace& space, StringBuffer* reused = nullptr);

}  // namespace velko
