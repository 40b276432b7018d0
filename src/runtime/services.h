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
#include "runtime/strings/byte_string.h"
#include "runtime/strings/operand.h"

namespace velko {

struct Runtime;
using Here = CallSite;

// The trap and the end: arm_error_trap and end_program.

// The command line after the program name, as the host delivers it.
std::string command_tail(Runtime& rt, Here at = Here::here());

// The console.
void print_text(Runtime& rt, Operand s, Here at = Here::here());
void print_line(Runtime& rt, Operand s, Here at = Here::here());
void set_colour(Runtime& rt, int foreground, Here at = Here::here());

// Sequential text files.
void open(Runtime& rt, Operand name, int number, int buffer_request, FileMode mode,
          Here at = Here::here());
int end_of_file(Runtime& rt, int number, Here at = Here::here());
void read_item(Runtime& rt, int number, ByteString& variable, Here at = Here::here());
void write_line(Runtime& rt, int number, Operand s, Here at = Here::here());
void close_all_files(Runtime& rt, Here at = Here::here());

// Arithmetic. The divide fault of the processor is checked for before it can happen, so
// that it is raised as any other error is: 11 for a zero divisor and for the one quotient
// that does not fit (the lowest integer by -1).
int divide(Runtime& rt, int dividend, int divisor, Here at = Here::here());

// Byte strings.
ByteString new_string(Runtime& rt, std::string_view bytes, Here at = Here::here());
ByteString upper_case(Runtime& rt, Operand s, Here at = Here::here());
ByteString lower_case(Runtime& rt, Operand s, Here at = Here::here());
ByteString first_character(Runtime& rt, Operand s, Here at = Here::here());
bool equal(Runtime& rt, Operand a, Operand b, Here at = Here::here());
bool first_character_kept_by_upper_case(Runtime& rt, Operand s, Here at = Here::here());
bool first_character_kept_by_lower_case(Runtime& rt, Operand s, Here at = Here::here());
ByteString one_byte_string(Runtime& rt, int code, Here at = Here::here());
ByteString concat(Runtime& rt, Operand a, Operand b, Here at = Here::here());
void append_with_byte(Runtime& rt, ByteString& variable, Operand tail, int code,
                      Here at = Here::here());
void assign(Runtime& rt, ByteString& variable, Operand value, Here at = Here::here());

}  // namespace velko
