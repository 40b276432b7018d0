#pragma once

#include <cstddef>
#include <string_view>

#include "runtime/strings/byte_string.h"
#include "runtime/strings/string_buffer.h"

namespace velko {

class StringSpace;

// A string being built a byte or a run at a time. At every step it is charged to the string
// space as the string it has grown to, so it runs out of room exactly where a string of that
// length would. It grows in the buffer that the finished string keeps, which may be one handed
// down by a string that no longer needs it.
class StringBuilder {
 public:
  // Builds in `reused` when one is given, else in a new buffer; it owns the buffer either way.
  explicit StringBuilder(StringSpace& space, StringBuffer* reused = nullptr);
  ~StringBuilder();
  StringBuilder(const StringBuilder&) = delete;
  StringBuilder& operator=(const StringBuilder&) = delete;

  std::size_t size() const { return buffer_->used; }
  std::string_view view() const { return {buffer_->data(), buffer_->used}; }
  // Whether the text grown by `more` bytes would still fit in the string space.
  bool fits(std::size_t more) const;
  // Appends; raises 14 when the grown text does not fit, and then appends nothing.
  void append(char byte) {
    grow(size() + 1);
    buffer_->data()[buffer_->used++] = byte;
  }
  void append(std::string_view bytes);
  // The string that `part`, a part of the text, becomes: moved to the front of the buffer and
  // charged as itself. The builder is spent.
  ByteString take(std::string_view part);

 private:
  void grow(std::size_t size);

  StringSpace& space_;
  StringBuffer* buffer_;
  int room_ = 0;  // what the text is charged so far
};

}  // namespace velko
