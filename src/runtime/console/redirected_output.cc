#include "runtime/console/redirected_output.h"

#include "host/standard_output.h"
#include "runtime/console/tab_stop.h"
#include "runtime/strings/byte_set.h"

namespace velko {
namespace {

constexpr unsigned char kBell = 7;

// A byte that a terminal would act on, or would not show in one column, unless it is written
// as its glyph.
bool needs_glyph(unsigned char byte) {
  return (byte < 32 && byte != kBell) || byte >= 127;
}

}  // namespace

void RedirectedOutput::put(unsigned char byte) {
  switch (byte) {
    case 0:
      return;
    case '\t':
      pending_ += '\t';
      column_ = static_cast<std::uint8_t>(next_tab_stop(column_));
      break;
    case '\n':
    case '\r':
      pending_ += line_end_;
      column_ = 1;
      break;
    case 11:
    case 12:
      pending_ += static_cast<char>(byte);
      column_ = 1;
      break;
    default:
      put_ordinary(byte);
      ++column_;
  }
  if (pending_.size() >= kFlushSize) flush();
}

void RedirectedOutput::put_ordinary(unsigned char byte) {
  if (glyphs_ && needs_glyph(byte)) {
    pending_ += (*glyphs_)[byte];
  } else {
    pending_ += static_cast<char>(byte);
  }
}

void RedirectedOutput::put(std::string_view text) {
  if (glyphs_) {
    for (char c : text)
      put(static_cast<unsigned char>(c));
    return;
  }
  // The bytes that the table treats otherwise than "the byte itself, column + 1".
  static constexpr ByteSet kSpecial(std::string_view("\0\t\n\v\f\r", 6));
  while (!text.empty()) {
    std::size_t run = kSpecial.find_in(text);
    pending_ += text.substr(0, run);
    column_ = static_cast<std::uint8_t>(column_ + run);
    if (run == text.size()) break;
    put(static_cast<unsigned char>(text[run]));
    text.remove_prefix(run + 1);
  }
  if (pending_.size() >= kFlushSize) flush();
}

void RedirectedOutput::flush() {
  if (pending_.empty()) return;
  host_.write_standard_output(pending_);
  pending_.clear();
}

}  // namespace velko
