#include "runtime/console/redirected_output.h"

#include "host/host.h"

namespace velko {

void RedirectedOutput::put(unsigned char byte) {
  switch (byte) {
    case 0:
      return;
    case '\t':
      pending_ += '\t';
      column_ = static_cast<std::uint8_t>(((column_ - 1) / 8 + 1) * 8 + 1);
      break;
    case '\n':
    case '\r':
      pending_ += "\r\n";
      column_ = 1;
      break;
    case 11:
    case 12:
      pending_ += static_cast<char>(byte);
      column_ = 1;
      break;
    default:
      pending_ += static_cast<char>(byte);
      ++column_;
  }
  if (pending_.size() >= kFlushSize) flush();
}

void RedirectedOutput::flush() {
  if (pending_.empty()) return;
  host_.write_standard_output(pending_);
  pending_.clear();
}

}  // namespace velko
