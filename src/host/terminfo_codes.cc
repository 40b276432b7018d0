#include "host/terminfo_codes.h"

#include <string_view>

#include "host/terminfo.h"

namespace velko {
namespace {

bool follows_ansi(const std::string& capability) {
  return capability.rfind("\033[", 0) == 0;
}

// A capability, or `fallback` when the entry lacks it. Many entries for terminals that
// follow the ANSI standard leave out the line-wrap switches although the terminal obeys
// them; without them the last column could wrap.
std::string text_or(const char* name, bool use_fallback, std::string_view fallback) {
  std::string value = terminfo::text(name);
  return value.empty() && use_fallback ? std::string(fallback) : value;
}

class TerminfoCodes final : public TerminalCodes {
 public:
  TerminfoCodes()
      : cup_(terminfo::text("cup")),
        csr_(terminfo::text("csr")),
        setaf_(terminfo::text("setaf")),
        setab_(terminfo::text("setab")),
        sgr0_(terminfo::text("sgr0")),
        blink_(terminfo::text("blink")),
        bold_(terminfo::text("bold")),
        civis_(terminfo::text("civis")),
        cnorm_(terminfo::text("cnorm")),
        rmam_(text_or("rmam", follows_ansi(cup_), "\033[?7l")),
        smam_(text_or("smam", follows_ansi(cup_), "\033[?7h")),
        el_(terminfo::text("el")),
        ind_(text_or("ind", true, "\n")),
        dl1_(terminfo::text("dl1")),
        il1_(terminfo::text("il1")),
        bel_(terminfo::text("bel")),
        u7_(terminfo::text("u7")),
        colours_(terminfo::number("colors")),
        bce_(terminfo::flag("bce")),
        wraps_late_(terminfo::flag("am") && terminfo::flag("xenl")) {}

  bool can_place_cursor() const override { return !cup_.empty(); }
  bool erases_with_background() const override { return bce_; }
  int colours() const override { return colours_ > 0 ? colours_ : 0; }
  std::string cursor_to(int row, int column) const override {
    return terminfo::with(cup_, row - 1, column - 1);
  }
  std::string scroll_region(int top, int bottom) const override {
    return terminfo::with(csr_, top - 1, bottom - 1);
  }
  // An ANSI region without parameters is the whole screen, even one whose size has changed
  // since it was last measured.
  std::string whole_screen_region(int rows) const override {
    return follows_ansi(csr_) ? "\033[r" : scroll_region(1, rows);
  }
  std::string foreground(int colour) const override { return terminfo::with(setaf_, colour, 0); }
  std::string background(int colour) const override { return terminfo::with(setab_, colour, 0); }
  std::string reset_attributes() const override { return sgr0_; }
  std::string blink() const override { return blink_; }
  std::string bold() const override { return bold_; }
  std::string hide_cursor() const override { return civis_; }
  std::string show_cursor() const override { return cnorm_; }
  std::string autowrap_off() const override { return rmam_; }
  std::string autowrap_on() const override { return smam_; }
  bool wraps_late() const override { return wraps_late_; }
  std::string erase_to_end_of_line() const override { return el_; }
  std::string scroll_forward() const override { return ind_; }
  std::string delete_line() const override { return dl1_; }
  std::string insert_line() const override { return il1_; }
  std::string bell() const override { return bel_; }
  // An entry without u7 gets the ANSI query all the same: most terminals answer it.
  std::string cursor_query() const override { return u7_.empty() ? "\033[6n" : u7_; }

 private:
  std::string cup_, csr_, setaf_, setab_, sgr0_, blink_, bold_, civis_, cnorm_, rmam_, smam_, el_,
      ind_, dl1_, il1_, bel_, u7_;
  int colours_;
  bool bce_;
  bool wraps_late_;
};

}  // namespace

std::unique_ptr<TerminalCodes> terminfo_codes(int fd, const char* name) {
  if (!terminfo::load(fd, name)) return nullptr;
  auto codes = std::make_unique<TerminfoCodes>();
  terminfo::unload();  // every capability is a string of its own now
  return codes;
}

}  // namespace velko
