/*
 * Keeps the budget of string and record room as a plain count, and turns failed allocations into
 * run-time errors where there is no bound. Room is counted apart from memory: getting a buffer
 * charges nothing.
 */
#include "runtime/strings/string_space.h"

#include <cassert>
#include <new>

#include "runtime/errors/raise_error.h"
#include "runtime/strings/string_buffer.h"

namespace velko {

void StringSpace::check_string_room(int bytes) const {
  if (bounded_ && bytes > free()) raise_error(ErrorNumber::out_of_string_space);
}

void StringSpace::take_record_room(int bytes) {
  if (!bounded_) return;
  if (bytes > free()) raise_error(ErrorNumber::out_of_memory);
  used_ += bytes;
}

void StringSpace::release(int bytes) noexcept {
  // Nothing was charged without a bound, so nothing is given back.
  if (!bounded_) return;
  assert(bytes <= used_);
  used_ -= bytes;
}

StringBuffer* StringSpace::new_buffer(std::size_t capacity) const {
  if (bounded_) return StringBuffer::make(capacity);
  try {
    return StringBuffer::make(capacity);
  } catch (const std::bad_alloc&) {
    raise_error(ErrorNumber::out_of_memory);
  }
}

StringBuffer* StringSpace::grown_buffer(StringBuffer* buffer, std::size_t capacity) const {
  if (bounded_) return StringBuffer::grown(buffer, capacity);
  // A failed growth leaves the old buffer intact and still held by the caller.
  try {
    return StringBuffer::grown(buffer, capacity);
  } catch (const std::bad_alloc&) {
    raise_error(ErrorNumber::out_of_memory);
  }
}

}  // namespace velko
