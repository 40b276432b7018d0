#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "runtime/console/redirected_output.h"

namespace velko {

class Host;

// The text console: print text, print line and set colour, on a screen W columns wide.
class Console {
 public:
  static constexpr int kWidth = 80;

  explicit Console(Host& host);

  // Shows `s`; the next print goes on after its last byte. A string that does not fit in
  // the rest of the row starts on the next one.
  void print_text(std::string_view s);
  // print_text, then one end of line.
  void print_line(std::string_view s);
  // Sets the colours for what is printed from now on; an absent argument keeps its colour.
  // Raises 5 when none is given or one is out of range, and then changes nothing.
  void set_colour(std::optional<int> foreground, std::optional<int> background = std::nullopt,
                  std::optional<int> border = std::nullopt);
  // Hands everything printed so far to the host.
  void flush();

  int foreground() const { return foreground_; }
  int background() const { return background_; }
  int border() const { return border_; }
  std::uint8_t cell_attribute() const { return cell_attribute_; }
  std::uint8_t fill_attribute() const { return fill_attribute_; }

 private:
  void fit(std::size_t length);

  RedirectedOutput redirected_;
  int foreground_ = 7;
  int background_ = 0;
  int border_ = 0;
  std::uint8_t cell_attribute_ = 7;
  std::uint8_t fill_attribute_ = 7;
};

}  // namespace velko
