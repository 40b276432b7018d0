#include "console_check.h"

#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "host/ansi_codes.h"
#include "host/fake_host.h"
#include "host/terminfo_codes.h"
#include "runtime/console/code_page_437.h"
#include "runtime/console/console.h"
#include "runtime/console/terminal_display.h"
#include "runtime/errors/raise_error.h"

namespace velko::fuzzing {
namespace {

constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A terminal's sequences, loaded once and lent to each display.
class LentCodes final : public TerminalCodes {
 public:
  explicit LentCodes(const TerminalCodes& codes) : codes_(codes) {}
  bool can_place_cursor() const override { return codes_.can_place_cursor(); }
  bool erases_with_background() const override { return codes_.erases_with_background(); }
  int colours() const override { return codes_.colours(); }
  std::string cursor_to(int row, int column) const override {
    return codes_.cursor_to(row, column);
  }
  std::string scroll_region(int top, int bottom) const override {
    return codes_.scroll_region(top, bottom);
  }
  std::string foreground(int colour) const override { return codes_.foreground(colour); }
  std::string background(int colour) const override { return codes_.background(colour); }
  std::string reset_attributes() const override { return codes_.reset_attributes(); }
  std::string blink() const override { return codes_.blink(); }
  std::string bold() const override { return codes_.bold(); }
  std::string hide_cursor() const override { return codes_.hide_cursor(); }
  std::string show_cursor() const override { return codes_.show_cursor(); }
  std::string autowrap_off() const override { return codes_.autowrap_off(); }
  std::string autowrap_on() const override { return codes_.autowrap_on(); }
  std::string erase_to_end_of_line() const override { return codes_.erase_to_end_of_line(); }
  std::string scroll_forward() const override { return codes_.scroll_forward(); }
  std::string bell() const override { return codes_.bell(); }

 private:
  const TerminalCodes& codes_;
};

// The ANSI fallback and terminfo entries with and without background-colour erase, with 8
// or 256 colours.
const TerminalCodes& terminal_kind(int index) {
  static const std::array<std::unique_ptr<TerminalCodes>, 5> kinds = [] {
    std::array<std::unique_ptr<TerminalCodes>, 5> loaded{std::make_unique<AnsiCodes>()};
    const char* names[] = {"xterm-256color", "xterm", "tmux-256color", "linux"};
    for (int i = 0; i < 4; ++i) {
      loaded[i + 1] = terminfo_codes(STDERR_FILENO, names[i]);
      if (!loaded[i + 1]) loaded[i + 1] = std::make_unique<AnsiCodes>();
    }
    return loaded;
  }();
  return *kinds[index % kinds.size()];
}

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
  return b < 200 ? b % 40 - 4 : (b - 200) * 1170 - 32768;
}

// A console drawing on the terminal display, whose output goes into libvterm.
class Emulated {
 public:
  Emulated(const TerminalCodes& codes, const TerminalOptions& options)
      : width_(options.geometry.width),
        rows_(options.geometry.rows),
        screen_columns_(options.screen_columns) {
    console_.start_up(
        std::make_unique<TerminalDisplay>(host_, std::make_unique<LentCodes>(codes), options));
    vt_ = vterm_new(options.screen_rows, options.screen_columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) {
        static_cast<Emulated*>(user)->cursor_visible_ = value->boolean;
      }
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    // The terminal's cursor starts where the display found it.
    feed("\033[" + std::to_string(options.geometry.cursor_row) + ";" +
         std::to_string(options.geometry.cursor_column) + "H");
  }
  ~Emulated() { vterm_free(vt_); }
  Emulated(const Emulated&) = delete;
  Emulated& operator=(const Emulated&) = delete;

  Console& console() { return console_; }

  // Everything the display has written, fed to the emulator.
  void sync() {
    console_.flush();
    const std::string& out = host_.standard_output();
    feed(std::string_view(out).substr(fed_));
    fed_ = out.size();
  }

  // The first cell where the emulator's screen differs from the console's grid; beyond the
  // grid's width the terminal must show blanks.
  std::string difference() const {
    const CellGrid& grid = console_.screen()->grid();
    for (int r = 1; r <= rows_; ++r) {
      for (int c = 1; c <= screen_columns_; ++c) {
        VTermScreenCell shown = cell_at(r, c);
        std::string why;
        if (c <= width_) {
          why = compare(grid.at(r, c), shown);
        } else if (shown.chars[0] != 0 && shown.chars[0] != U' ') {
          why = "a glyph beyond the grid";
        }
        if (!why.empty()) return "cell " + std::to_string(r) + "," + std::to_string(c) + ": " + why;
      }
    }
    return "";
  }

  std::size_t bytes_written() const { return host_.standard_output().size(); }

  std::string cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return std::to_string(pos.row + 1) + "," + std::to_string(pos.col + 1) +
           (cursor_visible_ ? " shown" : " hidden");
  }

 private:
  // In pieces: libvterm takes room on its stack in proportion to what it is given at once,
  // and a few thousand blanked rows would overflow it. It does not carry a character's
  // UTF-8 bytes over from one piece to the next, so each piece ends before a character.
  void feed(std::string_view bytes) {
    constexpr std::size_t kPiece = 4096;
    auto starts_character = [&](std::size_t at) {
      return (static_cast<unsigned char>(bytes[at]) & 0xC0) != 0x80;
    };
    while (!bytes.empty()) {
      std::size_t end = std::min(kPiece, bytes.size());
      while (end < bytes.size() && end > 1 && !starts_character(end))
        --end;
      vterm_input_write(vt_, bytes.data(), end);
      bytes.remove_prefix(end);
    }
  }

  VTermScreenCell cell_at(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, {row - 1, column - 1}, &cell);
    return cell;
  }

  static int index_of(const VTermColor& colour) {
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
  }

  // Why the emulator's cell does not show the model's, or "" when it does.
  static std::string compare(const Cell& model, const VTermScreenCell& shown) {
    char32_t glyph = shown.chars[0] == 0 ? U' ' : shown.chars[0];
    char32_t expected = glyph_code_point(model.code);
    if (glyph != expected) {
      return "glyph U+" + hex(glyph) + " for code " + std::to_string(model.code);
    }
    bool never_drawn = VTERM_COLOR_IS_DEFAULT_FG(&shown.fg) && VTERM_COLOR_IS_DEFAULT_BG(&shown.bg);
    if (never_drawn && expected == U' ' && model.attribute == kStartAttribute) return "";
    int bg = index_of(shown.bg);
    if (bg != kAnsi[background_of(model.attribute)]) {
      return "background " + std::to_string(bg) + " for attribute " + hex(model.attribute);
    }
    if (expected == U' ') return "";  // a blank shows no foreground
    int fg = foreground_of(model.attribute);
    int want = kAnsi[fg & 7];
    int got = index_of(shown.fg);
    bool bright = fg >= 8;
    bool same = bright ? (got == want + 8 || (shown.attrs.bold && got == want)) : got == want;
    if (!same || (!bright && shown.attrs.bold)) {
      return "foreground " + std::to_string(got) + (shown.attrs.bold ? " bold" : "") +
             " for attribute " + hex(model.attribute);
    }
    if (bool(shown.attrs.blink) != blinks(model.attribute)) {
      return "blink for attribute " + hex(model.attribute);
    }
    return "";
  }

  static std::string hex(std::uint32_t value) {
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
  }

  FakeHost host_;
  Console console_{host_};
  int width_;
  int rows_;
  int screen_columns_;
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  std::size_t fed_ = 0;
};

// Set colour with arguments from the input; a refused call must change nothing.
std::string set_colour(Console& console, int given, Reader& in) {
  std::optional<int> foreground = colour_argument(given & 1, in.byte());
  std::optional<int> background = colour_argument(given & 2, in.byte());
  std::optional<int> border = colour_argument(given & 4, in.byte());
  auto colours = [&] {
    return std::array{console.foreground(), console.background(), console.border(),
                      int(console.cell_attribute()), int(console.fill_attribute())};
  };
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
  g.cursor_row = 1 + in.byte() % g.rows;
  g.cursor_column = 1 + in.byte() % (g.width + 1);
  int wider = in.byte();
  options.screen_rows = g.rows;
  options.screen_columns = g.width + (wider >= 224 ? wider - 224 : 0);
  Emulated e(terminal_kind(kind & 7), options);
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
        why = set_colour(console, op >> 3, in);
        break;
      case 6: {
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
  if (!console.display_used()) {
    return e.bytes_written() == 0 ? "" : "the terminal got bytes but the display was not used";
  }
  if (std::string why = e.difference(); !why.empty()) return "after restore: " + why;
  const ScreenWriter& s = *console.screen();
  std::string cursor =
      std::to_string(s.cursor_row()) + "," + std::to_string(s.drawn_column()) + " shown";
  if (e.cursor() != cursor) return "cursor " + e.cursor() + ", the console's " + cursor;
  return "";
}

}  // namespace velko::fuzzing
