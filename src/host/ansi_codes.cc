/*
 * Writes numbers into the sequences in decimal; the terminal counts rows and columns from 1.
 */
#include "host/ansi_codes.h"

namespace velko {

std::string AnsiCodes::cursor_to(int row, int column) const {
  return "\033[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string AnsiCodes::scroll_region(int top, int bottom) const {
  return "\033[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
}

std::string AnsiCodes::foreground(int colour) const {
  // From 8 on, the bright codes are used: 7 gives 37, 8 gives 90.
  return "\033[" + std::to_string(colour < 8 ? 30 + colour : 90 + colour - 8) + "m";
}

std::string AnsiCodes::background(int colour) const {
  // Likewise 7 gives 47 and 8 gives 100.
  return "\033[" + std::to_string(colour < 8 ? 40 + colour : 100 + colour - 8) + "m";
}

}  // namespace velko
