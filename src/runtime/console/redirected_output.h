#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velko {

class Host;

// The console's byte stream when standard output is not a terminal: each printed byte as
// it is, line ends as CR LF, NUL left out, and the 8-bit output column the fit rule reads.
// Bytes are gathered and handed to the host in large writes; whatever becomes of them is
// not examined, since printing never fails.
class RedirectedOutput {
 public:
  explicit RedirectedOutput(Host& host) : host_(host) { pending_.reserve(kFlushSize + 16); }

  void put(unsigned char byte);
  // Puts every byte of `text`, a run of ordinary bytes at a time.
  void put(std::string_view text);
  void end_line() { put('\r'); }
  // Counts modulo 256: 1 to 255, then 0.
  std::uint8_t column() const { return column_; }
  // Hands the gathered bytes to the host; needed before anything else writes to standard output.
  void flush();

 private:
  // Small enough to stay in the cache, large enough that writes are few.
  static constexpr std::size_t kFlushSize = 8 * 1024;

  Host& host_;
  std::string pending_;
  std::uint8_t column_ = 1;
};

}  // namespace velko
