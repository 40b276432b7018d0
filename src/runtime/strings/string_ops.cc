#include "runtime/strings/string_ops.h"

#include <string>

#include "runtime/errors/raise_error.h"
#include "runtime/strings/string_space.h"

namespace velko {
namespace {

template <class Map>
ByteString mapped(StringSpace& space, Operand& s, Map map) {
  std::string bytes(s.view());
  for (char& c : bytes)
    c = map(static_cast<unsigned char>(c));
  ByteString result = ByteString::copy_of(space, bytes);
  s.release();
  return result;
}

}  // namespace

ByteString upper_case(StringSpace& space, Operand s) {
  return mapped(space, s, [](unsigned char c) { return char(c >= 'a' && c <= 'z' ? c - 32 : c); });
}

ByteString lower_case(StringSpace& space, Operand s) {
  return mapped(space, s, [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
}

ByteString first_character(StringSpace& space, Operand s) {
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

ByteString one_byte_string(StringSpace& space, int code) {
  if (code < 0 || code > 255) raise_error(ErrorNumber::illegal_function_call);
  char byte = static_cast<char>(code);
  return ByteString::copy_of(space, {&byte, 1});
}

ByteString concat(StringSpace& space, Operand a, Operand b) {
  if (a.size() + b.size() > StringSpace::kMaxLength) {
    raise_error(ErrorNumber::illegal_function_call);
  }
  ByteString result = a.string() ? ByteString::extend(space, *a.string(), b.view())
                                 : ByteString::copy_of(space, std::string(a.view()) += b.view());
  a.release();
  b.release();
  return result;
}

void assign(StringSpace& space, ByteString& variable, Operand value) {
  if (value.is_intermediate()) {
    variable = value.take();
  } else {
    variable = ByteString::copy_of(space, value.view());
  }
}

}  // namespace velko
