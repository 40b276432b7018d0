#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <utility>

namespace velko {

class StringBuffer;
class StringSpace;

// A byte string that lives in the string space: 0 to 32,767 bytes of any value (any number
// in a space without a bound), charged to the space for as long as it is alive. The empty
// string takes no room.
//
// Strings never change once made, but for grow_in_place. A string made by appending to another
// one that ends its buffer shares that buffer and appends in place, so growing a long string by
// a short tail costs the tail, not a copy of the whole: the charges are those of a full copy.
class ByteString {
 public:
  ByteString() = default;
  ByteString(ByteString&& other) noexcept
      : space_(std::exchange(other.space_, nullptr)),
        buffer_(std::exchange(other.buffer_, nullptr)),
        data_(std::exchange(other.data_, "")),
        length_(std::exchange(other.length_, 0)) {}
  ByteString& operator=(ByteString&& other) noexcept {
    if (this != &other) {
      if (space_) release();
      space_ = std::exchange(other.space_, nullptr);
      buffer_ = std::exchange(other.buffer_, nullptr);
      data_ = std::exchange(other.data_, "");
      length_ = std::exchange(other.length_, 0);
    }
    return *this;
  }
  ByteString(const ByteString&) = delete;
  ByteString& operator=(const ByteString&) = delete;
  ~ByteString() {
    if (space_) release();  // only a charged string has anything to release
  }

  // A new string holding a copy of `bytes`; raises 14 when it does not fit in `space`.
  static ByteString copy_of(StringSpace& space, std::string_view bytes);
  // A new string holding `left` followed by `right`; raises 14 when it does not fit.
  static ByteString extend(StringSpace& space, const ByteString& left, std::string_view right) {
    return extend(space, left, {right});
  }
  // The same with the pieces of `right` one after another.
  static ByteString extend(StringSpace& space, const ByteString& left,
                           std::initializer_list<std::string_view> right);
  // This string followed by `right`, made in this string's own buffer, grown by the system
  // where it is too small, when no other string shares the buffer and no piece lies in it:
  // the charges of a new string of that length beside this one, and then this one's released.
  // False, and nothing changed, when the buffer is not this string's alone. Raises 14 when
  // the longer string does not fit.
  bool grow_in_place(StringSpace& space, std::initializer_list<std::string_view> right);
  // A new string holding the used bytes of `buffer`, which it takes over; raises 14 when it
  // does not fit, and gives the buffer up then.
  static ByteString take(StringSpace& space, StringBuffer* buffer);

  std::string_view view() const { return {data_, length_}; }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }

  // Gives the string's room back; the string is empty afterwards.
  void release() noexcept;
  // release(), handing the string's buffer over when no other string shares it (null when
  // one does, or when there is none), for a new string to be built in.
  StringBuffer* release_for_reuse() noexcept;

 private:
  ByteString(StringSpace& space, StringBuffer* buffer, const char* data, std::size_t length);

  StringSpace* space_ = nullptr;
  StringBuffer* buffer_ = nullptr;  // none for a string of one byte, which points into a table
  const char* data_ = "";
  std::size_t length_ = 0;
};

}  // namespace velko
