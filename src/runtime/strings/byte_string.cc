#include "runtime/strings/byte_string.h"

#include <cassert>
#include <utility>

#include "runtime/strings/string_space.h"

namespace velko {

ByteString::ByteString(StringSpace& space, std::shared_ptr<std::string> bytes, std::size_t length)
    : space_(&space), bytes_(std::move(bytes)), length_(length) {
  assert(length_ <= StringSpace::kMaxLength);
}

ByteString::ByteString(ByteString&& other) noexcept
    : space_(std::exchange(other.space_, nullptr)),
      bytes_(std::move(other.bytes_)),
      length_(std::exchange(other.length_, 0)) {
}

ByteString& ByteString::operator=(ByteString&& other) noexcept {
  if (this != &other) {
    release();
    space_ = std::exchange(other.space_, nullptr);
    bytes_ = std::move(other.bytes_);
    length_ = std::exchange(other.length_, 0);
  }
  return *this;
}

void ByteString::release() noexcept {
  if (space_) space_->give_back(StringSpace::string_cost(length_));
  space_ = nullptr;
  bytes_.reset();
  length_ = 0;
}

ByteString ByteString::adopt(StringSpace& space, std::string bytes) {
  if (bytes.empty()) return {};
  space.take_string_room(StringSpace::string_cost(bytes.size()));
  std::size_t length = bytes.size();
  return {space, std::make_shared<std::string>(std::move(bytes)), length};
}

ByteString ByteString::extend(StringSpace& space, const ByteString& left, std::string_view right) {
  std::size_t length = left.size() + right.size();
  if (length == 0) return {};
  space.take_string_room(StringSpace::string_cost(length));
  // Appending in place is safe only when no longer string already shares the buffer.
  if (left.bytes_ && left.bytes_->size() == left.length_) {
    std::string& buffer = *left.bytes_;
    bool aliased = right.data() >= buffer.data() && right.data() < buffer.data() + buffer.size();
    if (aliased) {
      buffer.append(std::string(right));
    } else {
      buffer.append(right);
    }
    return {space, left.bytes_, length};
  }
  auto bytes = std::make_shared<std::string>();
  bytes->reserve(length);
  bytes->append(left.view()).append(right);
  return {space, std::move(bytes), length};
}

}  // namespace velko
