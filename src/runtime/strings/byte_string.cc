/*
 * Builds and grows byte strings whose buffers may be shared. Each non-empty string is charged its
 * own room in the StringSpace, even when its bytes are shared, and gives it back in release. A
 * buffer's `used` marks how far its bytes are taken, so only a string that ends there may be
 * extended without copying. extend yields a new string and leaves `left` as it was, while
 * grow_in_place changes the string itself and needs sole hold of the buffer.
 */
#include "runtime/strings/byte_string.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <functional>
#include <utility>

#include "runtime/strings/string_buffer.h"
#include "runtime/strings/string_space.h"

namespace velko {
namespace {

// A string of one byte needs no buffer of its own.
constexpr auto kAllBytes = [] {
  std::array<char, 256> bytes{};
  for (int i = 0; i < 256; ++i)
    bytes[i] = static_cast<char>(i);
  return bytes;
}();

constexpr std::size_t kSmallestBuffer = 32;

char first_byte_of(std::initializer_list<std::string_view> pieces) {
  for (std::string_view piece : pieces) {
    if (!piece.empty()) return piece.front();
  }
  return 0;
}

// Room for half as much again, so that a string grown a tail at a time is copied or moved a
// number of times that grows with the logarithm of its length, not with the length.
std::size_t capacity_for(std::size_t length) {
  // A length of 100 gets 150 bytes; up to 21 the minimum of 32 applies.
  return std::max(kSmallestBuffer, length + length / 2);
}

StringBuffer* new_buffer(StringSpace& space, std::size_t length) {
  return space.new_buffer(capacity_for(length));
}

bool lies_in(std::string_view piece, StringBuffer* buffer) {
  // std::less_equal orders pointers into unrelated arrays, where a plain <= has no specified
  // result.
  std::less_equal<const char*> at_or_before;
  return !piece.empty() && at_or_before(buffer->data(), piece.data()) &&
         at_or_before(piece.data(), buffer->data() + buffer->capacity());
}

}  // namespace

// Takes neither room nor a hold on the buffer: the caller must already have both, and they pass to
// the new string.
ByteString::ByteString(StringSpace& space, StringBuffer* buffer, const char* data,
                       std::size_t length)
    : space_(&space), buffer_(buffer), data_(data), length_(length) {
  assert(length_ <= space.max_length());
}

StringBuffer* ByteString::release_for_reuse() noexcept {
  // Exchanging the pointer for null keeps release from dropping the buffer, so its hold passes to
  // the caller. A shared buffer is dropped as usual and null returned.
  StringBuffer* buffer = buffer_ && !buffer_->shared() ? std::exchange(buffer_, nullptr) : nullptr;
  release();
  return buffer;
}

void ByteString::release() noexcept {
  // A null space marks the empty string, which owns nothing, so releasing twice does no harm.
  if (!space_) return;
  space_->release(StringSpace::string_cost(length_));
  if (buffer_) buffer_->drop();
  space_ = nullptr;
  buffer_ = nullptr;
  data_ = "";
  length_ = 0;
}

ByteString ByteString::copy_of(StringSpace& space, std::string_view bytes) {
  if (bytes.empty()) return {};
  space.take_string_room(StringSpace::string_cost(bytes.size()));
  if (bytes.size() == 1) {
    // The byte comes from the static table, but its room is charged all the same.
    return {space, nullptr, &kAllBytes[static_cast<unsigned char>(bytes[0])], 1};
  }
  StringBuffer* buffer = new_buffer(space, bytes.size());
  std::memcpy(buffer->data(), bytes.data(), bytes.size());
  buffer->used = bytes.size();
  return {space, buffer, buffer->data(), bytes.size()};
}

ByteString ByteString::extend(StringSpace& space, const ByteString& left,
                              std::initializer_list<std::string_view> right) {
  std::size_t added = 0;
  for (std::string_view piece : right)
    added += piece.size();
  std::size_t length = left.size() + added;
  if (length == 0) return {};
  space.take_string_room(StringSpace::string_cost(length));
  StringBuffer* buffer = left.buffer_;
  if (buffer && added == 0) {
    buffer->hold();  // the same bytes: shared, not copied
    return {space, buffer, left.data_, length};
  }
  if (length == 1) {
    char byte = left.empty() ? first_byte_of(right) : left.data_[0];
    return {space, nullptr, &kAllBytes[static_cast<unsigned char>(byte)], 1};
  }
  char* end;
  // With "abc" in a buffer of 32 and `used` 3, adding "de" writes at offset 3 and sets `used` to
  // 5. The old "abc" still sees its 3 bytes; extending it again finds 5 instead of 3 and copies.
  if (buffer && buffer->used == left.length_ && buffer->capacity() >= length) {
    // A piece may lie in the used part of this very buffer; the new bytes go after it.
    buffer->hold();
    end = buffer->data() + buffer->used;
  } else {
    buffer = new_buffer(space, length);
    std::memcpy(buffer->data(), left.data_, left.length_);
    end = buffer->data() + left.length_;
  }
  for (std::string_view piece : right) {
    if (piece.size() == 1) {
      *end++ = piece[0];
    } else if (!piece.empty()) {
      std::memcpy(end, piece.data(), piece.size());
      end += piece.size();
    }
  }
  buffer->used = length;
  return {space, buffer, buffer->data(), length};
}

bool ByteString::grow_in_place(StringSpace& space, std::initializer_list<std::string_view> right) {
  // The bytes may move and `used` will change, so no other string may depend on this buffer. On
  // false nothing has been changed or charged.
  if (!buffer_ || buffer_->shared() || buffer_->used != length_ || data_ != buffer_->data()) {
    return false;
  }
  std::size_t added = 0;
  for (std::string_view piece : right) {
    // Growing may move the buffer, which would leave such a piece pointing at the old place.
    if (lies_in(piece, buffer_)) return false;
    added += piece.size();
  }
  std::size_t length = length_ + added;
  int room = StringSpace::string_cost(length);
  space.take_string_room(room);  // beside the old text, as a new string would be
  if (length > buffer_->capacity()) {
    try {
      buffer_ = space.grown_buffer(buffer_, capacity_for(length));
    } catch (...) {
      // Only the new charge is undone; the string keeps its length and the charge for it.
      space.release(room);
      throw;
    }
  }
  char* end = buffer_->data() + length_;
  for (std::string_view piece : right) {
    if (!piece.empty()) std::memcpy(end, piece.data(), piece.size());
    end += piece.size();
  }
  // The old cost is worked out from length_, so this must come before length_ is updated.
  space.release(StringSpace::string_cost(length_));
  buffer_->used = length;
  data_ = buffer_->data();
  length_ = length;
  return true;
}

// Takes over the caller's hold on `buffer`, whose `used` must already be the text's length.
ByteString ByteString::take(StringSpace& space, StringBuffer* buffer) {
  std::size_t length = buffer->used;
  if (length == 0) {
    buffer->drop();
    return {};
  }
  // Drops the buffer if taking room throws; once the room is taken, the pointer is cleared and the
  // hold goes to the result.
  struct Guard {
    StringBuffer* buffer;
    ~Guard() {
      if (buffer) buffer->drop();
    }
  } guard{buffer};
  space.take_string_room(StringSpace::string_cost(length));
  guard.buffer = nullptr;
  return {space, buffer, buffer->data(), length};
}

}  // namespace velko
