#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace velko {

// The bytes behind byte strings. A buffer that is shared never moves and its used bytes never
// change, so the strings that share one are prefixes of its used part, and the one that ends
// it can grow in place without touching the others. The count is a plain one: the run-time
// runs on one thread.
class StringBuffer {
 public:
  // A buffer of `capacity` bytes with none used, held once. Throws std::bad_alloc when the
  // memory cannot be had.
  static StringBuffer* make(std::size_t capacity) {
    void* block = std::malloc(sizeof(StringBuffer) + capacity);
    if (!block) throw std::bad_alloc();
    return new (block) StringBuffer(capacity);
  }
  // `buffer`, held by one holder alone, with room for `capacity` bytes and its used bytes
  // kept; it may have moved. A large block grows where the system can map it anew, without a
  // copy. Throws std::bad_alloc, and leaves `buffer` as it was, when the memory cannot be had.
  static StringBuffer* grown(StringBuffer* buffer, std::size_t capacity) {
    std::size_t used = buffer->used;
    unsigned holders = buffer->holders_;
    void* block = std::realloc(buffer, sizeof(StringBuffer) + capacity);
    if (!block) throw std::bad_alloc();
    // The bytes moved with the block; the header is made anew in it.
    auto* larger = new (block) StringBuffer(capacity);
    larger->used = used;
    larger->holders_ = holders;
    return larger;
  }
  StringBuffer(const StringBuffer&) = delete;
  StringBuffer& operator=(const StringBuffer&) = delete;

  void hold() noexcept { ++holders_; }
  bool shared() const noexcept { return holders_ > 1; }
  void drop() noexcept {
    if (--holders_ == 0) {
      this->~StringBuffer();
      std::free(this);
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
