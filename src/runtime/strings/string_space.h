#pragma once

#include <cstddef>
#include <limits>

namespace velko {

class StringBuffer;

// The one pool that every live byte string and every open file's record is charged to.
// Only the total of what is alive counts, as in a pool that compacts itself before it gives
// up; so the pool is kept as a budget, and the bytes themselves live on the C++ heap.
class StringSpace {
 public:
  static constexpr int kDefaultSize = 61034;
  static constexpr std::size_t kMaxLength = 32767;

  explicit StringSpace(int size = kDefaultSize) : size_(size) {}
  // Sets the pool up anew with `size` bytes, none of them taken.
  void set_up(int size) {
    size_ = size;
    used_ = 0;
  }
  // Sets the pool up with no bound: strings of any length, as many as memory holds, nothing
  // charged; memory that cannot be had for a string raises 7 "Out of memory".
  void set_up_unbounded() {
    set_up(std::numeric_limits<int>::max());
    bounded_ = false;
  }
  StringSpace(const StringSpace&) = delete;
  StringSpace& operator=(const StringSpace&) = delete;

  // The room a live string of `length` bytes occupies: the empty string none, any other
  // its length rounded up to even plus a 2-byte back pointer.
  static constexpr int string_cost(std::size_t length) {
    return length == 0 ? 0 : static_cast<int>((length + 1) & ~std::size_t{1}) + 2;
  }
  // The room an open file's record occupies, for a name of `name_length` bytes: the name, and
  // the 544 bytes of 19 bytes of the file's state, its 512-byte buffer, the name's terminating
  // byte and 12 bytes of the heap's block overhead; rounded up to even.
  static constexpr int kRecordOverhead = 19 + 512 + 1 + 12;
  static constexpr int record_cost(std::size_t name_length) {
    return static_cast<int>((kRecordOverhead + name_length + 1) & ~std::size_t{1});
  }

  // Raises 14 "Out of string space" when strings of `bytes` more would not fit; takes nothing.
  void check_string_room(int bytes) const;
  // Takes room for a string; raises 14 when it does not fit.
  void take_string_room(int bytes) {
    check_string_room(bytes);
    if (bounded_) used_ += bytes;
  }
  // Takes room for a file record; raises 7 "Out of memory" when it does not fit.
  void take_record_room(int bytes);
  // Called from destructors, so it cannot fail.
  void release(int bytes) noexcept;

  bool bounded() const { return bounded_; }
  // The longest string: 32,767 bytes, or any length without a bound.
  std::size_t max_length() const {
    return bounded_ ? kMaxLength : std::numeric_limits<std::size_t>::max() / 2;
  }
  // A buffer for string bytes (StringBuffer::make), and one grown (StringBuffer::grown). Where
  // memory runs out, a bounded pool ends the process as any lack of memory does, and a pool
  // without a bound raises 7.
  StringBuffer* new_buffer(std::size_t capacity) const;
  StringBuffer* grown_buffer(StringBuffer* buffer, std::size_t capacity) const;

  int size() const { return size_; }
  int used() const { return used_; }
  int free() const { return size_ - used_; }

 private:
  int size_;
  int used_ = 0;
  bool bounded_ = true;
};

}  // namespace velko
