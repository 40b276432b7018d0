/*
 * Prints a fixed notice in coloured blocks and ends the program; each colour is set before the
 * lines it is meant for, so the order of calls matters.
 */
#include "splitter/error_screen.h"

#include "runtime/services.h"

namespace velko {

void show_error_screen(Runtime& rt) {
  set_colour(rt, 12);
  print_line(rt, "An error occured.");
  set_colour(rt, 7);
  print_line(rt, "");
  print_line(rt, "Format VELKO [Filename.X]");
  print_line(rt, "     (where X is some number)");
  print_line(rt, "     Output:");
  print_line(rt, "          Filename.XU (contains upper case)");
  print_line(rt, "          Filename.XD (contains lower case)");
  set_colour(rt, 15);
  print_line(rt, "");
  print_line(rt, "If problems are encountered, please contact the velko maintainers");
  print_line(rt, "through the issue tracker of the velko project.");
  // Colour 7 is set again so that 15 is not left in force at the end.
  set_colour(rt, 7);
  print_line(rt, "");
  end_program(rt);
}

}  // namespace velko
