// The bytes that the terminal display writes, fed to a real terminal emulator, must give the
// console's own cells (glyph and colours) and cursor.

#include <gtest/gtest.h>
#include <unistd.h>
#include <vterm.h>

#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/ansi_codes.h"
#include "host/fake_host.h"
#include "host/terminfo_codes.h"
#include "runtime/console/code_page_437.h"
#include "runtime/console/console.h"
#include "runtime/console/terminal_display.h"

namespace velko {
namespace {

constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// A console drawing on the terminal display, whose output goes into libvterm.
class Emulated {
 public:
  Emulated(std::unique_ptr<TerminalCodes> codes, int width, int rows, int cursor_row = 1,
           int cursor_column = 1)
      : width_(width), rows_(rows) {
    TerminalOptions options;
    options.geometry = {width, rows, cursor_row, cursor_column};
    options.screen_rows = rows;
    options.screen_columns = width;
    console_.start_up(std::make_unique<TerminalDisplay>(host_, std::move(codes), options));

    vt_ = vterm_new(rows, width);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE)
        static_cast<Emulated*>(user)->cursor_visible_ = value->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
    // The emulated terminal's cursor starts where the display found it.
    feed("\033[" + std::to_string(cursor_row) + ";" + std::to_string(cursor_column) + "H");
  }
  ~Emulated() { vterm_free(vt_); }

  Console& console() { return console_; }

  // Everything the display has written, fed to the emulator.
  void sync() {
    console_.flush();
    const std::string& out = host_.standard_output();
    feed(out.substr(fed_));
    fed_ = out.size();
  }
  std::size_t bytes_written() const { return host_.standard_output().size(); }

  // The first cells where the emulator's screen differs from the console's grid.
  std::string differences() const {
    std::ostringstream out;
    const CellGrid& grid = console_.screen()->grid();
    int shown = 0;
    for (int r = 1; r <= rows_ && shown < 5; ++r) {
      for (int c = 1; c <= width_ && shown < 5; ++c) {
        std::string why = compare(grid.at(r, c), cell_at(r, c));
        if (!why.empty()) {
          out << "cell " << r << "," << c << ": " << why << "\n";
          ++shown;
        }
      }
    }
    return out.str();
  }

  std::string cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return std::to_string(pos.row + 1) + "," + std::to_string(pos.col + 1) +
           (cursor_visible_ ? " shown" : " hidden");
  }

 private:
  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  VTermScreenCell cell_at(int row, int column) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, {row - 1, column - 1}, &cell);
    return cell;
  }

  static int index_of(const VTermColor& colour) {
    return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -1;
  }

  static std::string compare(const Cell& model, const VTermScreenCell& shown) {
    char32_t glyph = shown.chars[0] == 0 ? U' ' : shown.chars[0];
    char32_t expected = glyph_code_point(model.code);
    std::ostringstream why;
    if (glyph != expected) {
      why << "glyph U+" << std::hex << static_cast<std::uint32_t>(glyph) << " for code " << std::dec
          << int(model.code);
      return why.str();
    }
    bool never_drawn = VTERM_COLOR_IS_DEFAULT_FG(&shown.fg) && VTERM_COLOR_IS_DEFAULT_BG(&shown.bg);
    if (never_drawn && expected == U' ' && model.attribute == kStartAttribute) return "";
    int bg = index_of(shown.bg);
    if (bg != kAnsi[background_of(model.attribute)]) {
      why << "background " << bg << " for attribute " << std::hex << int(model.attribute);
      return why.str();
    }
    if (expected == U' ') return "";  // a blank shows no foreground
    int fg = foreground_of(model.attribute);
    int want = kAnsi[fg & 7];
    int got = index_of(shown.fg);
    bool bright = fg >= 8;
    bool same = bright ? (got == want + 8 || (shown.attrs.bold && got == want)) : got == want;
    if (!same || (!bright && shown.attrs.bold)) {
      why << "foreground " << got << (shown.attrs.bold ? " bold" : "") << " for attribute "
          << std::hex << int(model.attribute);
    } else if (bool(shown.attrs.blink) != blinks(model.attribute)) {
      why << "blink for attribute " << std::hex << int(model.attribute);
    }
    return why.str();
  }

  FakeHost host_;
  Console console_{host_};
  int width_;
  int rows_;
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  std::size_t fed_ = 0;
};

// The kinds of terminal the display is checked on: its ANSI fallback, and real terminfo
// entries with and without background-colour erase and with 8 or 256 colours.
struct Kind {
  const char* name;
  std::function<std::unique_ptr<TerminalCodes>()> codes;
};

std::unique_ptr<TerminalCodes> terminfo(const char* name) {
  auto codes = terminfo_codes(STDERR_FILENO, name);
  if (!codes) ADD_FAILURE() << "no terminfo entry for " << name;
  return codes;
}

const Kind kKinds[] = {
    {"ansi", [] { return std::make_unique<AnsiCodes>(); }},
    {"xterm-256color", [] { return terminfo("xterm-256color"); }},
    {"xterm", [] { return terminfo("xterm"); }},
    {"tmux-256color", [] { return terminfo("tmux-256color"); }},
    {"linux", [] { return terminfo("linux"); }},
};

using Script = std::function<void(Console&)>;

struct Case {
  const char* what;
  int start_row;
  Script run;
};

std::string n(int count, char c = 'x') {
  return std::string(count, c);
}

const Case kCases[] = {
    {"the fit rule and the pending wrap", 3,
     [](Console& c) {
       c.print_text("SCANNING ");
       c.print_line(n(72));
       c.print_text(n(80));
       c.print_line(":");
       c.print_line(n(81));
       c.print_text(n(80));
       c.print_line("");
     }},
    {"tabs", 3,
     [](Console& c) {
       c.print_line("\tA");
       c.print_line(n(7) + "\tB");
       c.print_line(n(74) + "\tC");
       c.print_text(n(80));
       c.print_line("\tD");
     }},
    {"glyphs of every code", 2,
     [](Console& c) {
       std::string all;
       for (int code = 0; code < 256; ++code) {
         if (code != 7 && (code < 9 || code > 13) && (code < 28 || code > 31)) all += char(code);
       }
       c.print_line(all);
     }},
    {"cursor moves and overwrites", 5,
     [](Console& c) {
       c.print_line(
           "abc\x1D\x1DX\x1E\x1Fyz\x1C\x1C"
           "q");
     }},
    {"the bell", 5, [](Console& c) { c.print_line("a\ab"); }},
    {"clearing in a colour", 10,
     [](Console& c) {
       c.print_line("gone");
       c.set_colour(14, 1);
       c.print_text("\f");
       c.print_line("after");
     }},
    {"scrolling keeps the last row", 20,
     [](Console& c) {
       for (int i = 0; i < 40; ++i)
         c.print_line("line " + std::to_string(i));
     }},
    {"started on the last row", 25, [](Console& c) { c.print_line("first"); }},
    {"colours, blinking and the rows a scroll blanks", 23,
     [](Console& c) {
       c.print_line("grey");
       c.set_colour(15);
       c.print_line("white");
       c.set_colour(9);
       c.print_line("light blue");
       c.set_colour(28, 3);
       c.print_line("blinking red on cyan");
       c.set_colour(7, 0);
       c.print_line("");
     }},
};

TEST(TerminalRoundTrip, TheEmulatorShowsTheConsolesCells) {
  for (const Kind& kind : kKinds) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(kind.name) + ": " + c.what);
      Emulated e(kind.codes(), 80, 25, c.start_row, 1);
      c.run(e.console());
      e.sync();
      EXPECT_EQ(e.differences(), "");
      e.console().restore();
      e.sync();
      const ScreenWriter& s = *e.console().screen();
      EXPECT_EQ(e.cursor(),
                std::to_string(s.cursor_row()) + "," + std::to_string(s.drawn_column()) + " shown");
    }
  }
}

TEST(TerminalRoundTrip, RandomPrintsGiveTheSameScreen) {
  const std::string alphabet = "abcXYZ 019.,\t\r\n\a\b\v\x1C\x1D\x1E\x1F\x01\x80\xB3\xFF";
  for (const Kind& kind : kKinds) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(std::string(kind.name) + " seed " + std::to_string(seed));
      std::mt19937 random(seed);
      int width = seed % 3 == 0 ? 40 : 80;
      int rows = 5 + static_cast<int>(random() % 21);
      Emulated e(kind.codes(), width, rows, 1 + static_cast<int>(random() % rows), 1);
      for (int op = 0; op < 150; ++op) {
        std::string text(random() % 50, ' ');
        for (char& ch : text)
          ch = alphabet[random() % alphabet.size()];
        if (random() % 40 == 0) text += '\f';
        switch (random() % 4) {
          case 0:
            e.console().print_line(text);
            break;
          case 1:
            e.console().set_colour(static_cast<int>(random() % 32),
                                   static_cast<int>(random() % 16));
            break;
          default:
            e.console().print_text(text);
        }
        if (op % 50 == 49) {
          e.sync();
          ASSERT_EQ(e.differences(), "") << "after operation " << op;
        }
      }
      e.console().restore();
      e.sync();
      EXPECT_EQ(e.differences(), "");
      const ScreenWriter& s = *e.console().screen();
      EXPECT_EQ(e.cursor(),
                std::to_string(s.cursor_row()) + "," + std::to_string(s.drawn_column()) + " shown");
    }
  }
}

}  // namespace
}  // namespace velko
