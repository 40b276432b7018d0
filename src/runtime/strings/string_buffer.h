#pragma once

#include <cstddef>
#include <new>

namespace velko {

// The bytes behind byte strings. A buffer never moves and its used bytes never change, so
// the strings that share one are prefixes of its used part, and the one that ends it can
// grow in place without touching the others. The count is a plain one: the run-time runs
// on one thread.
class StringBuffer {
 public:
  // A buffer of `capacity` bytes with none used, held once.
  static StringBuffer* make(std::size_t capacity) {
    return new (::operator new(sizeof(StringBuffer) + capacity)) StringBuffer(capacity);
  }
  StringBuffer(const StringBuffer&) = delete;
  StringBuffer& operator=(const StringBuffer&) = delete;

  void hold() noexcept { ++holders_; }
  bool shared() const noexcept { return holders_ > 1; }
  void drop() noexcept {
    if (--holders_ == 0) {
      this->~StringBuffer();
      ::operator delete(this);
    }
  }

  char* data() noexcept { return reinterpret_cast<char*>(this + 1); }
  std::size_t capacity() const noexcept { return capacity_; }
  std::size_t used = 0;

 private:
  explicit StringBuffer(std::size_t capacity) : capacity_(capacity) {}
  ~StringBuffer() = default;

  std::size_t capacity_;
  unsigned holders_ = 1;
};

}  // namespace velko
