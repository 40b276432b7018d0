#pragma once

// The run-time services as the program's own code calls them. Each call notes where in the
// program it was made, so that an error raised inside can name that point; the services
// call one another directly, not through here.

#include <string>
#include <string_view>

#include "runtime/errors/call_site.h"
#include "runtime/files/file_mode.h"
#include "runtime/run/ending.h"
#include "runtime/run/error_trap.h"
#include "runtime/run_options.h"
#include "runtime/strings/byte_string.h"
#include "runtime/strings/operand.h"

namespace velko {

struct Runtime;

// The trap and the end, arm_error_trap and end_program, come with run/error_trap.h and
// run/ending.h.

// The command line after the program name and its options, as the host delivers it.
std::string command_tail(Runtime& rt, CallSite at = CallSite::here());
// The options the run was given.
const RunOptions& run_options(Runtime& rt);

// The console.
void print_text(Runtime& rt, Operand s, CallSite at = CallSite::here());
void print_line(Runtime& rt, Operand s, CallSite at = CallSite::here());
void set_colour(Runtime& rt, int foreground, CallSite at = CallSite::here());

// Sequential text files.
void open(Runtime& rt, Operand name, int number, int buffer_request, FileMode mode,
          CallSite at = CallSite::here());
int end_of_file(Runtime& rt, int number, CallSite at = CallSite::here());
void read_item(Runtime& rt, int number, ByteString& variable, CallSite at = CallSite::here());
void write_line(Runtime& rt, int number, Operand s, CallSite at = CallSite::here());
void close_all_files(Runtime& rt, CallSite at = CallSite::here());

// Arithmetic. The divide fault of the processor is checked for before it can happen, so
// that it is raised as any other error is: 11 for a zero divisor and for the one quotient
// that does not fit (the lowest integer by -1).
int divide(Runtime& rt, int dividend, int divisor, CallSite at = CallSite::here());

// Byte strings.
ByteString new_string(Runtime& rt, std::string_view bytes, CallSite at = CallSite::here());
ByteString upper_case(Runtime& rt, Operand s, CallSite at = CallSite::here());
ByteString lower_case(Runtime& rt, Operand s, CallSite at = CallSite::here());
ByteString first_character(Runtime& rt, Operand s, CallSite at = CallSite::here());
bool equal(Runtime& rt, Operand a, Operand b, CallSite at = CallSite::here());
bool first_character_kept_by_upper_case(Runtime& rt, Operand s, CallSite at = CallSite::here());
bool first_character_kept_by_lower_case(Runtime& rt, Operand s, CallSite at = CallSite::here());
ByteString one_byte_string(Runtime& rt, int code, CallSite at = CallSite::here());
ByteString concat(Runtime& rt, Operand a, Operand b, CallSite at = CallSite::here());
void append_with_byte(Runtime& rt, ByteString& variable, Operand tail, int code,
                      CallSite at = CallSite::here());
void assign(Runtime& rt, ByteString& variable, Operand value, CallSite at = CallSite::here());

}  // namespace velko
