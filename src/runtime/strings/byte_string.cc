#include "runtime/strings/byte_string.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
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

StringBuffer* new_buffer(std::size_t length) {
  return StringBuffer::make(std::max(kSmallestBuffer, length + length / 2));
}

}  // namespace

ByteString::ByteString(StringSpace& space, StringBuffer* buffer, const char* data,
                       std::size_t length)
    : space_(&space), buffer_(buffer), data_(data), length_(length) {
  assert(length_ <= StringSpace::kMaxLength);
}

StringBuffer* ByteString::release_for_reuse() noexcept {
  StringBuffer* buffer = buffer_ && !buffer_->shared() ? std::exchange(buffer_, nullptr) : nullptr;
  release();
  return buffer;
}

void ByteString::release() noexcept {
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
    return {space, nullptr, &kAllBytes[static_cast<unsigned char>(bytes[0])], 1};
  }
  StringBuffer* buffer = new_buffer(bytes.size());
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
  if (buffer && buffer->used == left.length_ && buffer->capacity() >= length) {
    // A piece may lie in the used part of this very buffer; the new bytes go after it.
    buffer->hold();
    end = buffer->data() + buffer->used;
  } else {
    buffer = new_buffer(length);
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

ByteString ByteString::take(StringSpace& space, StringBuffer* buffer) {
  std::size_t length = buffer->used;
  if (length == 0) {
    buffer->drop();
    return {};
  }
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
