#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velko {

class StringSpace;

// A byte string that lives in the string space: 0 to 32,767 bytes of any value, charged
// to the space for as long as it is alive. The empty string takes no room.
//
// Strings never change once made. A string made by appending to another one that ends
// its buffer shares that buffer and appends in place, so growing a long string by a short
// tail costs the tail, not a copy of the whole: the charges are those of a full copy.
class ByteString {
 public:
  ByteString() = default;
  ByteString(ByteString&& other) noexcept;
  ByteString& operator=(ByteString&& other) noexcept;
  ByteString(const ByteString&) = delete;
  ByteString& operator=(const ByteString&) = delete;
  ~ByteString() { release(); }

  // A new string holding `bytes`; raises 14 when it does not fit in `space`.
  static ByteString adopt(StringSpace& space, std::string bytes);
  // A new string holding `left` followed by `right`; raises 14 when it does not fit.
  static ByteString extend(StringSpace& space, const ByteString& left, std::string_view right);

  std::string_view view() const { return {bytes_ ? bytes_->data() : "", length_}; }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }

  // Gives the string's room back; the string is empty afterwards.
  void release() noexcept;

 private:
  ByteString(StringSpace& space, std::shared_ptr<std::string> bytes, std::size_t length);

  StringSpace* space_ = nullptr;
  std::shared_ptr<std::string> bytes_;
  std::size_t length_ = 0;
};

}  // namespace velko
