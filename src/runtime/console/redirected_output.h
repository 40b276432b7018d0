#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/console/glyph_table.h"

namespace velko {

class StandardOutput;

// The console's byte stream when standard output is not a terminal that can place its
// cursor: each printed byte as it is, line ends as CR LF (or LF alone, when told), NUL left out,
// and the 8-bit output column the fit rule reads. Bytes are gathered and handed to the host in
// writes of a few KiB, and whenever the host is about to wait; whatever becomes of them is not
// examined, since printing never fails.
class RedirectedOutput {
 public:
  explicit RedirectedOutput(StandardOutput& host) : host_(host) {}

  // The stream goes to a terminal (one that cannot place its cursor): a byte that it would
  // take as a control the console did not ask for, or that is not ASCII, is written as its
  // glyph from `glyphs`, in one column. The bell, the tab, the line ends and bytes 11 and 12
  // are written as they are.
  void show_on_terminal(GlyphTable glyphs) { glyphs_.emplace(std::move(glyphs)); }

  // Every line end from now on is a line feed alone, not CR LF.
  void end_lines_with_line_feeds() { line_end_ = "\n"; }

  void put(unsigned char byte);
  // Puts every byte of `text`, a run of ordinary bytes at a time.
  void put(std::string_view text);
  void end_line() { put('\r'); }
  // Counts modulo 256: 1 to 255, then 0.
  std::uint8_t column() const { return column_; }
  // Hands the gathered bytes to the host; needed before anything else writes to standard output.
  void flush();

 private:
  // Small enough that a run that is killed has written all but a few KiB of what it printed,
  // large enough that writes are few.
  static constexpr std::size_t kFlushSize = 8 * 1024;

  void put_ordinary(unsigned char byte);

  StandardOutput& host_;
  std::string pending_;
  std::uint8_t column_ = 1;
  std::string_view line_end_ = "\r\n";
  std::optional<GlyphTable> glyphs_;  // only on a terminal
};

}  // namespace velko
