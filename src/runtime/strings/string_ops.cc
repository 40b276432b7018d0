/*
 * Works out string results while keeping operands charged until the result exists, so an operation
 * needs room for both at once. Operands are released on the way out, which frees intermediate
 * results only: for a constant or a variable, release acts on an empty owned string. The steps
 * that skip temporary strings check the room those would have taken, without taking it.
 */
#include "runtime/strings/string_ops.h"

#include <string>

#include "runtime/errors/raise_error.h"
#include "runtime/strings/ascii_case.h"
#include "runtime/strings/string_space.h"

namespace velko {
namespace {

constexpr int kOneByteRoom = StringSpace::string_cost(1);

void check_code(int code) {
  if (code < 0 || code > 255) raise_error(ErrorNumber::illegal_function_call);
}

void check_length(const StringSpace& space, std::size_t length) {
  if (length > space.max_length()) raise_error(ErrorNumber::illegal_function_call);
}

// Whether the first byte of s lies outside first..last, the letters the mapping changes.
bool first_character_kept(StringSpace& space, Operand& s, unsigned char first, unsigned char last) {
  bool kept = true;
  if (!s.view().empty()) {
    space.check_string_room(3 * kOneByteRoom);
    auto byte = static_cast<unsigned char>(s.view()[0]);
    kept = byte < first || byte > last;
  }
  s.release();
  return kept;
}

template <class Map>
ByteString mapped(StringSpace& space, Operand& s, Map map) {
  // The mapping works on a copy outside the space, because the view is read-only and may show a
  // variable's text.
  std::string bytes(s.view());
  for (char& c : bytes)
    c = map(c);
  ByteString result = ByteString::copy_of(space, bytes);
  s.release();
  return result;
}

}  // namespace

ByteString upper_case(StringSpace& space, Operand s) {
  return mapped(space, s, upper_cased);
}

ByteString lower_case(StringSpace& space, Operand s) {
  return mapped(space, s, lower_cased);
}

ByteString first_character(StringSpace& space, Operand s) {
  // On an empty view substr(0, 1) gives an empty view, so no test is needed.
  ByteString result = ByteString::copy_of(space, s.view().substr(0, 1));
  s.release();
  return result;
}

bool equal(Operand a, Operand b) {
  bool same = a.view() == b.view();
  a.release();
  b.release();
  return same;
}

bool first_character_kept_by_upper_case(StringSpace& space, Operand s) {
  return first_character_kept(space, s, 'a', 'z');
}

bool first_character_kept_by_lower_case(StringSpace& space, Operand s) {
  return first_character_kept(space, s, 'A', 'Z');
}

ByteString one_byte_string(StringSpace& space, int code) {
  check_code(code);
  char byte = static_cast<char>(code);
  return ByteString::copy_of(space, {&byte, 1});
}

ByteString concat(StringSpace& space, Operand a, Operand b) {
  check_length(space, a.size() + b.size());
  // extend needs a ByteString on the left, which a constant lacks; that case is joined in a
  // temporary first.
  ByteString result = a.string() ? ByteString::extend(space, *a.string(), b.view())
                                 : ByteString::copy_of(space, std::string(a.view()) += b.view());
  a.release();
  b.release();
  return result;
}

void append_with_byte(StringSpace& space, ByteString& variable, Operand tail, int code) {
  std::size_t joined = variable.size() + tail.size();
  // Without a bound there is no room to check, and the sums of room could pass an int.
  bool bounded = space.bounded();
  int first = bounded ? StringSpace::string_cost(joined) : 0;
  check_length(space, joined);
  if (bounded) space.check_string_room(first);
  check_code(code);
  if (bounded) space.check_string_room(first + kOneByteRoom);
  check_length(space, joined + 1);
  if (bounded) {
    // All three strings count together: for joined = 10 that is 12 + 4 + 14 = 30 bytes.
    space.check_string_room(first + kOneByteRoom + StringSpace::string_cost(joined + 1));
  }
  char byte = static_cast<char>(code);
  // grow_in_place declines when the buffer is shared; the text is then built anew, and the
  // assignment releases the old one.
  if (!variable.grow_in_place(space, {tail.view(), {&byte, 1}})) {
    variable = ByteString::extend(space, variable, {tail.view(), {&byte, 1}});
  }
  tail.release();
}

void assign(StringSpace& space, ByteString& variable, Operand value) {
  if (value.is_intermediate()) {
    variable = value.take();
  } else {
    // The copy is complete before the assignment releases the old text, so a variable can be
    // assigned to itself.
    variable = ByteString::copy_of(space, value.view());
  }
}

}  // namespace velko
