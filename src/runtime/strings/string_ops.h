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
// equal(first_character(s), upper_case(first_character(s))), or the same with lower_case:
// whether the mapping leaves the first byte of s as it is. It charges what those steps charge
// and fails where they fail, without making their strings: the two first characters and the
// mapped one (4 bytes each) are alive together, so it raises 14 when 12 bytes do not fit.
bool first_character_kept_by_upper_case(StringSpace& space, Operand s);
bool first_character_kept_by_lower_case(StringSpace& space, Operand s);
// The string of length 1 holding `code`; raises 5 for a code outside 0 to 255.
ByteString one_byte_string(StringSpace& space, int code);
// a followed by b; raises 5 when that would pass 32,767 bytes, before anything is made.
ByteString concat(StringSpace& space, Operand a, Operand b);
// variable := concat(concat(variable, tail), one_byte_string(code)), with the charges of
// those steps and their failures in their order, without making the two strings between
// them: 5 when the first concatenation would pass 32,767 bytes, 14 when its result does not
// fit, 5 for a code outside 0 to 255, 14 when the one-byte string does not fit beside that
// result, 5 when the second concatenation would pass 32,767 bytes, 14 when its result does
// not fit beside both.
void append_with_byte(StringSpace& space, ByteString& variable, Operand tail, int code);
// variable := value. An intermediate result is taken over without a copy; a variable or a
// constant is copied first, so the copy must fit beside the old text.
void assign(StringSpace& space, ByteString& variable, Operand value);

}  // namespace velko
