/*
 * Plays fuzz bytes as operations on a console and checks that an emulated terminal ends up showing
 * the same. check_console takes its setup from the first five bytes, then runs operations until
 * the Reader is empty, stopping at the first failure and giving its number, counted from 1.
 * Afterwards it restores the console and compares cells, then cursor. Since the Reader gives 0
 * past its end, even an empty or cut-off input makes a valid run.
 */
#include "console_check.h"

#include <algorithm>
#include <array>
#include <optional>

#include "runtime/console/console.h"
#include "runtime/console/terminal_display.h"
#include "runtime/errors/raise_error.h"
#include "support/emulated_terminal.h"

namespace velko::fuzzing {
namespace {

// The input, byte by byte; 0 once it is used up.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool done() const { return bytes_.empty(); }
  int byte() {
    if (bytes_.empty()) return 0;
    auto b = static_cast<unsigned char>(bytes_[0]);
    bytes_.remove_prefix(1);
    return b;
  }
  std::string_view bytes(std::size_t count) {
    std::string_view taken = bytes_.substr(0, count);
    // substr clips the count to what is left, and remove_prefix must get that clipped size: going
    // past the end is undefined.
    bytes_.remove_prefix(taken.size());
    return taken;
  }

 private:
  std::string_view bytes_;
};

// A colour argument: absent, mostly near the valid range, sometimes far outside it (but
// within 16 bits).
std::optional<int> colour_argument(bool given, int b) {
  if (!given) return std::nullopt;
  // 0 to 199 give -4 to 35; 200 gives -32768 and 255 gives 31582.
  return b < 200 ? b % 40 - 4 : (b - 200) * 1170 - 32768;
}

// Set colour with arguments from the input; a refused call must change nothing.
std::string set_colour(Console& console, int given, Reader& in) {
  // Each argument's byte is read even when the argument is absent, so an operation takes three
  // bytes whatever its flags. Separate statements fix the order of the reads, which call arguments
  // would not.
  std::optional<int> foreground = colour_argument(given & 1, in.byte());
  std::optional<int> background = colour_argument(given & 2, in.byte());
  std::optional<int> border = colour_argument(given & 4, in.byte());
  auto colours = [&] {
    return std::array{console.foreground(), console.background(), console.border(),
                      int(console.cell_attribute()), int(console.fill_attribute())};
  };
  // Taken before the call, so that a refusal partway through cannot hide a colour already changed.
  auto before = colours();
  try {
    console.set_colour(foreground, background, border);
  } catch (const RunTimeError& e) {
    if (e.number != ErrorNumber::illegal_function_call) {
      return "set colour raised " + std::to_string(int(e.number));
    }
    if (colours() != before) return "a refused set colour changed the colours";
    return "";
  }
  if (console.cell_attribute() != console.fill_attribute()) {
    return "the cell and fill attributes differ after set colour";
  }
  return "";
}

}  // namespace

std::string check_console(std::string_view input) {
  Reader in(input);
  int kind = in.byte();
  TerminalOptions options;
  DisplayGeometry& g = options.geometry;
  g.width = kind & 8 ? 40 : 80;
  g.rows = 2 + in.byte() % 32;
  // Needs g.rows set first: the row falls within 1 to rows, while the column below may be one past
  // the width, 81 on an 80-column grid.
  g.cursor_row = 1 + in.byte() % g.rows;
  g.cursor_column = 1 + in.byte() % (g.width + 1);
  int wider = in.byte();
  options.screen_rows = g.rows;
  // 224 to 255 add 0 to 31 columns, so 230 on an 80-column grid gives a terminal of 86.
  options.screen_columns = g.width + (wider >= 224 ? wider - 224 : 0);
  test_support::EmulatedTerminal e(test_support::lend(test_support::terminal_kind(kind & 7)),
                                   options);
  Console& console = e.console();

  int operation = 0;
  while (!in.done()) {
    ++operation;
    int op = in.byte();
    std::string why;
    switch (op % 8) {
      case 0:
      case 1:
      case 2:
        console.print_text(in.bytes(in.byte()));
        break;
      case 3:
      case 4:
        console.print_line(in.bytes(in.byte()));
        break;
      case 5:
        // An operation byte of 45 is 5 modulo 8 and leaves 5 after the shift: foreground and
        // border given, background absent. Higher bits are ignored.
        why = set_colour(console, op >> 3, in);
        break;
      case 6: {
        // Read in its own statement so the count comes before the repeated byte; a zero count
        // prints an empty text.
        std::size_t count = in.byte();
        console.print_text(std::string(count, static_cast<char>(in.byte())));
        break;
      }
      case 7:
        e.sync();
        why = e.difference();
        break;
    }
    if (!why.empty()) return "operation " + std::to_string(operation) + ": " + why;
  }
  console.restore();
  e.sync();
  // Checked after the restore, so restoring a display that was never used must not write anything
  // either.
  if (!console.display_used()) {
    return e.bytes_written() == 0 ? "" : "the terminal got bytes but the display was not used";
  }
  if (std::string why = e.difference(); !why.empty()) return "after restore: " + why;
  std::string cursor = test_support::cursor_shown_for(console);
  if (e.cursor() != cursor) return "cursor " + e.cursor() + ", the console's " + cursor;
  return "";
}

}  // namespace velko::fuzzing
