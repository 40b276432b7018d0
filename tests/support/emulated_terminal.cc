/*
 * Runs a console against an emulated terminal and reports where the picture departs from the
 * console's own cell grid. Output gathers in the host until sync() flushes the console and hands
 * the new bytes to libvterm; the checks then read libvterm's cells beside the model's. They do not
 * sync themselves, so a caller must do that first or compare against an old picture. Rows and
 * columns count from 1, and an empty string means no difference.
 */
#include "support/emulated_terminal.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <sstream>

#include "host/ansi_codes.h"
#include "host/terminfo_codes.h"
#include "runtime/console/code_page_437.h"

namespace velko::test_support {
namespace {

// Indexed by the attribute's low three colour bits, giving the ANSI number. The two orders have
// bits 0 and 2 swapped: 1 becomes 4, 3 becomes 6, and 5 stays 5.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string hex(std::uint32_t value) {
  std::ostringstream out;
  out << std::hex << value;
  return out.str();
}

// A default or RGB colour gives -1, which equals no palette number, so it fails the comparisons in
// compare().
int index_of(const VTermColor& colour) {
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
}

// Why the emulator's cell does not show the model's, or "" when it does.
std::string compare(const Cell& model, const VTermScreenCell& shown) {
  char32_t glyph = shown.chars[0] == 0 ? U' ' : shown.chars[0];
  char32_t expected = glyph_code_point(model.code);
  if (glyph != expected) {
    return "glyph U+" + hex(glyph) + " for code " + std::to_string(model.code);
  }
  // A cell nothing was written to has default colours, not palette ones. It passes only where the
  // model has a blank in the start attribute; elsewhere the background check below rejects it.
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
  // Terminals show a bright colour in two ways. Foreground 12 has want 1, so index 9 passes, and
  // so does index 1 with bold. A dark foreground must have the plain index and no bold.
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

const char* const kKindNames[kTerminalKinds] = {"ansi",          "xterm-256color", "xterm",
                                                "tmux-256color", "linux",          "terminfo ansi"};
// The terminfo entry of each kind but the first.
const char* const kEntries[kTerminalKinds] = {
    "", "xterm-256color", "xterm", "tmux-256color", "linux", "ansi"};

}  // namespace

const char* terminal_kind_name(int index) {
  return kKindNames[index % kTerminalKinds];
}

// The codes are loaded once, on first use, and live until the program ends, so the returned
// reference stays good. A kind whose terminfo entry cannot be loaded falls back to AnsiCodes, so
// no slot is null.
const TerminalCodes& terminal_kind(int index) {
  static const std::array<std::unique_ptr<TerminalCodes>, kTerminalKinds> kinds = [] {
    std::array<std::unique_ptr<TerminalCodes>, kTerminalKinds> loaded{
        std::make_unique<AnsiCodes>()};
    for (int i = 1; i < kTerminalKinds; ++i) {
      loaded[i] = terminfo_codes(STDERR_FILENO, kEntries[i]);
      if (!loaded[i]) loaded[i] = std::make_unique<AnsiCodes>();
    }
    return loaded;
  }();
  return *kinds[index % kTerminalKinds];
}

std::unique_ptr<TerminalCodes> lend(const TerminalCodes& codes) {
  return std::make_unique<LentCodes>(codes);
}

TerminalEmulator::TerminalEmulator(int columns, int rows) : columns_(columns), rows_(rows) {
  vt_ = vterm_new(rows, columns);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps pointers to callbacks_ and to this object, so neither may move while vt_ lives.
  // The lambda captures nothing, as a C callback must, and finds the emulator through `user`.
  callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      static_cast<TerminalEmulator*>(user)->cursor_visible_ = value->boolean;
    }
    return 1;
  };
  vterm_screen_set_callbacks(screen_, &callbacks_, this);
  // Comes after the callbacks are set, so that the cursor visibility the reset establishes reaches
  // cursor_visible_.
  vterm_screen_reset(screen_, 1);
}

TerminalEmulator::~TerminalEmulator() {
  vterm_free(vt_);
}

// In pieces: libvterm takes room on its stack in proportion to what it is given at once,
// and a few thousand blanked rows would overflow it. It does not carry a character's UTF-8
// bytes over from one piece to the next, so each piece ends before a character.
void TerminalEmulator::feed(std::string_view bytes) {
  constexpr std::size_t kPiece = 4096;
  auto starts_character = [&](std::size_t at) {
    return (static_cast<unsigned char>(bytes[at]) & 0xC0) != 0x80;
  };
  while (!bytes.empty()) {
    std::size_t end = std::min(kPiece, bytes.size());
    // Backs up while the next piece would begin with a continuation byte. If a three-byte
    // character starts at 4095, end goes from 4096 to 4095 and the whole character falls to the
    // next piece. Stopping at 1 keeps the loop advancing on malformed input.
    while (end < bytes.size() && end > 1 && !starts_character(end))
      --end;
    vterm_input_write(vt_, bytes.data(), end);
    bytes.remove_prefix(end);
  }
}

void TerminalEmulator::resize(int columns, int rows) {
  vterm_set_size(vt_, rows, columns);
  columns_ = columns;
  rows_ = rows;
}

VTermScreenCell TerminalEmulator::cell_at(int row, int column) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, {row - 1, column - 1}, &cell);
  return cell;
}

std::string TerminalEmulator::row_text(int row) const {
  std::string text;
  for (int c = 1; c <= columns_; ++c) {
    VTermScreenCell cell = cell_at(row, c);
    char32_t glyph = cell.chars[0] == 0 ? U' ' : cell.chars[0];
    // One byte for each cell, so that a position in the text still matches its column.
    text += glyph < 0x80 ? static_cast<char>(glyph) : '?';
  }
  // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

std::string TerminalEmulator::cursor() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return std::to_string(pos.row + 1) + "," + std::to_string(pos.col + 1) +
         (cursor_visible_ ? " shown" : " hidden");
}

EmulatedTerminal::EmulatedTerminal(std::unique_ptr<TerminalCodes> codes,
                                   const TerminalOptions& options)
    : width_(options.geometry.width),
      rows_(options.geometry.rows),
      emulator_(options.screen_columns, options.screen_rows) {
  console_.start_up(std::make_unique<TerminalDisplay>(host_, std::move(codes), options));
  // The terminal's cursor starts where the display found it.
  emulator_.feed("\033[" + std::to_string(options.geometry.cursor_row) + ";" +
                 std::to_string(options.geometry.cursor_column) + "H");
}

void EmulatedTerminal::sync() {
  console_.flush();
  const std::string& out = host_.standard_output();
  // The host's output only grows here; fed_ marks how much the emulator has had, so no byte is fed
  // twice.
  emulator_.feed(std::string_view(out).substr(fed_));
  fed_ = out.size();
}

void EmulatedTerminal::resize(int columns, int rows) {
  // Output made for the old size must be interpreted at that size, before the emulator changes.
  sync();
  emulator_.resize(columns, rows);
  host_.resize_terminal({columns, rows});
}

std::string EmulatedTerminal::difference(int from) const {
  const CellGrid& grid = console_.screen()->grid();
  // The grid rows that have scrolled off the top, worked out from the cursor. With the cursor on
  // row 30 and 25 emulator rows, top is 5, so grid row 6 is compared with emulator row 1.
  int top = std::max(0, console_.screen()->cursor_row() - emulator_.rows());
  for (int g = std::max(from, top + 1); g <= std::min(rows_, top + emulator_.rows()); ++g) {
    int r = g - top;
    for (int c = 1; c <= emulator_.columns(); ++c) {
      VTermScreenCell shown = emulator_.cell_at(r, c);
      std::string why;
      if (c <= width_) {
        // Beyond the grid's width there is no model cell, so only a stray glyph counts here;
        // backgrounds there are left to colour_past_the_grid().
        why = compare(grid.at(g, c), shown);
      } else if (shown.chars[0] != 0 && shown.chars[0] != U' ') {
        why = "a glyph beyond the grid";
      }
      if (!why.empty()) return "cell " + std::to_string(g) + "," + std::to_string(c) + ": " + why;
    }
  }
  return "";
}

std::string EmulatedTerminal::colour_past_the_grid() const {
  for (int r = 1; r <= emulator_.rows(); ++r) {
    for (int c = width_ + 1; c <= emulator_.columns(); ++c) {
      VTermScreenCell shown = emulator_.cell_at(r, c);
      if (!VTERM_COLOR_IS_DEFAULT_BG(&shown.bg)) {
        return "cell " + std::to_string(r) + "," + std::to_string(c) + ": a background";
      }
    }
  }
  return "";
}

// Written in the format of TerminalEmulator::cursor(), so the two compare as strings. A row or
// column past the screen is held to its last one: row 30 on 25 rows gives 25.
std::string cursor_shown_for(const Console& console, int rows, int columns) {
  const ScreenWriter& s = *console.screen();
  return std::to_string(std::min(s.cursor_row(), rows)) + "," +
         std::to_string(std::min(s.drawn_column(), columns)) + " shown";
}

}  // namespace velko::test_support
