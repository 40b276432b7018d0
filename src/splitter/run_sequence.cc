/*
 * Runs the split in one straight line: output names come from the command tail, then an upper and
 * a lower pass each fill a summary that is printed once the pass returns. Both passes share one
 * set of variables, so the names must be assigned first.
 */
#include "splitter/run_sequence.h"

#include "runtime/services.h"
#include "splitter/case_class_pass.h"
#include "splitter/command_tail.h"
#include "splitter/error_screen.h"
#include "splitter/program_variables.h"

#include <string>

namespace velko {

void run_sequence(Runtime& rt) {
  arm_error_trap(rt, show_error_screen);
  ProgramVariables v;
  // Names as the system has them are taken as typed, and shown so.
  bool long_names = run_options(rt).long_names;
  std::string tail = command_tail(rt);
  assign(rt, v.source_name, new_string(rt, log_name_of(tail, long_names)));
  // The letter goes after any extension: LOG.1 gives LOG.1U, but A.LOG gives A.LOGU, which as a
  // DOS name is A.LOG again.
  assign(rt, v.upper_file_name, concat(rt, v.source_name, "U"));
  assign(rt, v.lower_file_name, concat(rt, v.source_name, "D"));
  assign(rt, v.upper_summary, "");
  assign(rt, v.lower_summary, "");

  print_line(rt, "");
  set_colour(rt, 15);
  print_line(rt, "Tarnwick");
  set_colour(rt, 9);
  print_line(rt, "A transfer-log splitter, written by the velko developers");
  set_colour(rt, 7);
  print_line(rt, "");
  print_text(rt, "SCANNING ");
  // Only the displayed text is upper-cased; the variable keeps its value.
  print_line(rt, long_names ? Operand(v.source_name) : upper_case(rt, v.source_name));
  print_line(rt, "");

  run_case_class_pass(rt, v, CaseMapping::upper, v.upper_file_name, v.upper_summary);
  print_text(rt, long_names ? Operand(v.upper_file_name) : upper_case(rt, v.upper_file_name));
  print_line(rt, ":");
  print_line(rt, v.upper_summary);

  // Must follow the upper pass: left_behind takes a missing lower output to mean that the run
  // stopped in the upper one.
  run_case_class_pass(rt, v, CaseMapping::lower, v.lower_file_name, v.lower_summary);
  print_text(rt, long_names ? Operand(v.lower_file_name) : upper_case(rt, v.lower_file_name));
  print_line(rt, ":");
  print_line(rt, v.lower_summary);

  print_line(rt, "");
  print_line(rt, "Conversion complete.");
  end_program(rt);
}

}  // namespace velko
