#pragma once

// The run-time services as the program's own code calls them. Each call notes where in the
// program it was made, so that an error raised inside can name that point; the services
// call one another directly, not through here.

#include <optional>
#include <source_location>
#include <string>

#include "runtime/errors/ending.h"
#include "runtime/errors/error_trap.h"
#include "runtime/files/file_mode.h"
#include "runtime/strings/byte_string.h"
#include "runtime/strings/operand.h"

namespace velko {

struct Runtime;
using Here = std::source_location;

// The trap and the end: arm_error_trap and end_program.

// The command line after the program name, as the host delivers it.
std::string command_tail(Runtime& rt, Here at = Here::current());

// The console.
void print_text(Runtime& rt, Operand s, Here at = Here::current());
void print_line(Runtime& rt, Operand s, Here at = Here::current());
void set_colour(Runtime& rt, int foreground, Here at = Here::current());

// Sequential text files.
void open(Runtime& rt, Operand name, int number, int buffer_request, FileMode mode,
          Here at = Here::current());
int end_of_file(Runtime& rt, int number, Here at = Here::current());
void read_item(Runtime& rt, int number, ByteString& variable, Here at = Here::current());
void write_line(Runtime& rt, int number, Operand s, Here at = Here::current());
void close_all_files(Runtime& rt, Here at = Here::current());

// Byte strings.
ByteString new_string(Runtime& rt, std::string_view bytes, Here at = Here::current());
ByteString upper_case(Runtime& rt, Operand s, Here at = Here::current());
ByteString lower_case(Runtime& rt, Operand s, Here at = Here::current());
ByteString first_character(Runtime& rt, Operand s, Here at = Here::current());
bool equal(Runtime& rt, Operand a, Operand b, Here at = Here::current());
ByteString one_byte_string(Runtime& rt, int code, Here at = Here::current());
ByteString concat(Runtime& rt, Operand a, Operand b, Here at = Here::current());
void assign(Runtime& rt, ByteString& variable, Operand value, Here at = Here::current());

}  // namespace velko
