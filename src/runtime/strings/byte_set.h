#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velko {

// A set of byte values, for finding the first byte of a text that is in the set: the scans
// of the item reader and of the console look for a few control bytes and one punctuation
// mark in long runs of ordinary text. A set of members below 32 and at most one above is
// searched many bytes at a time: a quick test finds the places that may hold a member, and
// the table decides.
class ByteSet {
 public:
  constexpr explicit ByteSet(std::string_view members) {
    for (char c : members) {
      auto byte = static_cast<unsigned char>(c);
      in_[byte] = true;
      if (byte < 32) {
        if (byte + 1u > below_) below_ = byte + 1u;
      } else if (other_ < 0) {
        other_ = byte;
      } else {
        wide_ = false;
      }
    }
  }

  constexpr bool contains(char c) const { return in_[static_cast<unsigned char>(c)]; }

  // The index of the first byte of `text` in the set, or text.size() when there is none.
  std::size_t find_in(std::string_view text) const {
    std::size_t i = 0;
    if (wide_) {
#if defined(__SSE2__)
      for (; i + 16 <= text.size(); i += 16) {
        for (unsigned maybe = candidates(text.data() + i); maybe != 0; maybe &= maybe - 1) {
          std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(maybe));
          if (contains(text[at])) return at;
        }
      }
#endif
      for (; i + 8 <= text.size() && !may_hold_member(word_at(text, i)); i += 8) {
      }
    }
    for (; i < text.size(); ++i) {
      if (contains(text[i])) return i;
    }
    return text.size();
  }

 private:
  static constexpr std::uint64_t kOnes = 0x0101010101010101;
  static constexpr std::uint64_t kHighBits = 0x8080808080808080;

#if defined(__SSE2__)
  // A bit for each of 16 bytes that is below the bound or equals the member above 31.
  unsigned candidates(const char* bytes) const {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    __m128i below = _mm_subs_epu8(_mm_set1_epi8(static_cast<char>(below_)), v);
    auto low = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(below, _mm_setzero_si128())));
    unsigned maybe = ~low & 0xFFFF;
    if (other_ >= 0) {
      maybe |= static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(other_)))));
    }
    return maybe;
  }
#endif

  static std::uint64_t word_at(std::string_view text, std::size_t i) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    return word;
  }

  // Whether some byte of the word is below the bound or equals the member above 31: never
  // false when a member is there, seldom true when none is.
  bool may_hold_member(std::uint64_t word) const {
    std::uint64_t low = (word - kOnes * below_) & ~word & kHighBits;
    if (other_ < 0) return low != 0;
    std::uint64_t same = word ^ (kOnes * static_cast<std::uint64_t>(other_));
    return (low | ((same - kOnes) & ~same & kHighBits)) != 0;
  }

  std::array<bool, 256> in_{};
  std::uint64_t below_ = 0;  // every member below 32 is below this
  int other_ = -1;           // the member above 31, if there is one
  bool wide_ = true;         // searched many bytes at a time
};

}  // namespace velko
