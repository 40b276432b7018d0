#include "runtime/console/console.h"

#include "runtime/errors/raise_error.h"

namespace velko {

Console::Console(Host& host) : redirected_(host) {
}

// The fit rule: a string that would not fit in the rest of the row starts on the next one;
// the empty string never moves, save at a column past the width.
void Console::fit(std::size_t length) {
  auto c0 = static_cast<std::uint8_t>(redirected_.column() - 1);
  int room = kWidth - c0;
  if (c0 != 0 && (room < 0 || static_cast<std::size_t>(room) < length)) redirected_.end_line();
}

void Console::print_text(std::string_view s) {
  fit(s.size());
  for (char c : s)
    redirected_.put(static_cast<unsigned char>(c));
}

void Console::print_line(std::string_view s) {
  print_text(s);
  redirected_.end_line();
}

void Console::set_colour(std::optional<int> foreground, std::optional<int> background,
                         std::optional<int> border) {
  auto out_of = [](std::optional<int> value, int last) {
    return value && (*value < 0 || *value > last);
  };
  if (!foreground && !background && !border) raise_error(ErrorNumber::illegal_function_call);
  if (out_of(foreground, 31) || out_of(background, 15) || out_of(border, 15)) {
    raise_error(ErrorNumber::illegal_function_call);
  }
  foreground_ = foreground.value_or(foreground_);
  background_ = background.value_or(background_);
  border_ = border.value_or(border_);
  int attribute = (foreground_ >= 16 ? 0x80 : 0) + 16 * (background_ % 8) + foreground_ % 16;
  cell_attribute_ = fill_attribute_ = static_cast<std::uint8_t>(attribute);
}

void Console::flush() {
  redirected_.flush();
}

}  // namespace velko
