#pragma once

#include "runtime/strings/byte_string.h"
#include "runtime/strings/operand.h"

namespace velko {

class StringSpace;

// The byte-string operations. Each result is a new intermediate result, charged to the
// string space; each operand that is an intermediate result is released as soon as the
// operation has copied it.

// Bytes "a" to "z" lowered by 32; every other byte, 128 to 255 included, unchanged.
ByteString upper_case(StringSpace& space, Operand s);
// Bytes "A" to "Z" raised by 32; every other byte unchanged.
ByteString lower_case(StringSpace& space, Operand s);
// The first byte of s as a string of length 1; the empty string when s is empty.
ByteString first_character(StringSpace& space, Operand s);
// Same length and the same byte at every position.
bool equal(Operand a, Operand b);
// The string of length 1 holding `code`; raises 5 for a code outside 0 to 255.
ByteString one_byte_string(StringSpace& space, int code);
// a followed by b; raises 5 when that would pass 32,767 bytes, before anything is made.
ByteString concat(StringSpace& space, Operand a, Operand b);
// variable := value. An intermediate result is taken over without a copy; a variable or a
// constant is copied first, so the copy must fit beside the old text.
void assign(StringSpace& space, ByteString& variable, Operand value);

}  // namespace velko
