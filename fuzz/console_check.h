#pragma once

#include <string>
#include <string_view>

namespace velko::fuzzing {

// Prints on a console over the terminal display, as the input says, feeds what the display
// wrote to a terminal emulator (libvterm), and returns the first place where the emulator's
// screen differs from the console's grid, or "" when there is none.
//
// The input: byte 0 gives the kind of terminal in bits 0-2, modulo 5 (0 ANSI, then the
// terminfo entries xterm-256color, xterm, tmux-256color and linux), and 40 columns instead of
// 80 in bit 3; byte 1 the rows less 2, modulo 32; bytes 2 and 3 the starting cursor's row and
// column less 1, modulo the rows and the width plus 1; byte 4, from 224 on, 224 plus the
// columns the terminal has beyond the grid. Then come operations, by their byte modulo 8:
//   0-2  print text, 3-4 print line: a length byte, then that many bytes;
//   5    set colour: bits 3-5 of the byte say which of foreground, background and border are
//        given; three bytes follow, b giving b % 40 - 4 below 200 and far out of range above;
//   6    print text of a run of one byte: a count, then the byte;
//   7    compare the screens.
// After the last one the console is restored, and the cells, the cursor and its visibility
// are compared.
std::string check_console(std::string_view input);

}  // namespace velko::fuzzing
