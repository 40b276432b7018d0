/*
 * Builds a string step by step in one buffer, charging the space before each growth. Appending
 * goes through grow, which pays first and enlarges the buffer second; take swaps the builder's
 * charge for the finished string's. Without a bound, room_ stays 0.
 */
#include "runtime/strings/string_builder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "runtime/strings/string_space.h"

namespace velko {
namespace {
constexpr std::size_t kUsualCapacity = 128;  // a log line, with room to spare
}

StringBuilder::StringBuilder(StringSpace& space, StringBuffer* reused)
    : space_(space), buffer_(reused ? reused : space.new_buffer(kUsualCapacity)) {
  buffer_->used = 0;
}

StringBuilder::~StringBuilder() {
  space_.release(room_);
  if (buffer_) buffer_->drop();
}

bool StringBuilder::fits(std::size_t more) const {
  if (!space_.bounded()) return true;
  // Only the difference is needed: going from 3 bytes to 4 costs nothing, as both occupy 6.
  return StringSpace::string_cost(size() + more) - room_ <= space_.free();
}

void StringBuilder::append(std::string_view bytes) {
  grow(size() + bytes.size());
  std::memcpy(buffer_->data() + buffer_->used, bytes.data(), bytes.size());
  buffer_->used += bytes.size();
}

void StringBuilder::grow(std::size_t size) {
  if (space_.bounded()) {
    int room = StringSpace::string_cost(size);
    space_.take_string_room(room - room_);
    room_ = room;
  }
  if (size <= buffer_->capacity()) return;
  // The builder's buffer is its own: no string shares it while it grows.
  buffer_ = space_.grown_buffer(buffer_, std::max(size, 2 * buffer_->capacity()));
}

ByteString StringBuilder::take(std::string_view part) {
  // The part may overlap its new place, hence memmove.
  if (!part.empty() && part.data() != buffer_->data())
    std::memmove(buffer_->data(), part.data(), part.size());
  buffer_->used = part.size();
  // The builder's charge goes first, or the same bytes would count twice against the space.
  space_.release(std::exchange(room_, 0));
  return ByteString::take(space_, std::exchange(buffer_, nullptr));
}

}  // namespace velko
