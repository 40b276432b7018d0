#include "runtime/strings/string_space.h"

#include <cassert>

#include "runtime/errors/raise_error.h"

namespace velko {

void StringSpace::check_string_room(int bytes) const {
  if (bytes > free()) raise_error(ErrorNumber::out_of_string_space);
}

void StringSpace::take_record_room(int bytes) {
  if (bytes > free()) raise_error(ErrorNumber::out_of_memory);
  used_ += bytes;
}

void StringSpace::release(int bytes) noexcept {
  assert(bytes <= used_);
  used_ -= bytes;
}

}  // namespace velko
