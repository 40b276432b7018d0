/*
 * Forwards the program's calls to the console, the file table and the string functions, and does
 * the integer division itself. Except for run_options, each service first passes its call site to
 * `called`, which leaves it in the error state, and then uses the Runtime that `called` returns.
 * Console and file calls get an operand's bytes as a view, while the string functions get the
 * operand itself, moved.
 */
#include "runtime/services.h"

#include <climits>
#include <string>

#include "runtime/errors/raise_error.h"
#include "runtime/runtime.h"
#include "runtime/strings/string_ops.h"

namespace velko {
namespace {

// The site is stored before the caller can reach a member through the returned reference, so it is
// in place when the work begins. It is not cleared afterwards: it stays until the next service
// overwrites it.
Runtime& called(Runtime& rt, const CallSite& at) {
  rt.errors.call_in_progress = at;
  return rt;
}

}  // namespace

// The result is a copy, so changing it leaves the run's own text as it was.
std::string command_tail(Runtime& rt, CallSite at) {
  return called(rt, at).command_line;
}

const RunOptions& run_options(Runtime& rt) {
  return rt.options;
}

// The view is read while `s`, a parameter, is still alive; it must not be kept beyond the call.
void print_text(Runtime& rt, Operand s, CallSite at) {
  called(rt, at).console.print_text(s.view());
}

void print_line(Runtime& rt, Operand s, CallSite at) {
  called(rt, at).console.print_line(s.view());
}

void set_colour(Runtime& rt, int foreground, CallSite at) {
  called(rt, at).console.set_colour(foreground);
}

void open(Runtime& rt, Operand name, int number, int buffer_request, FileMode mode, CallSite at) {
  called(rt, at).files.open(name.view(), number, buffer_request, mode);
}

int end_of_file(Runtime& rt, int number, CallSite at) {
  return called(rt, at).files.end_of_file(number);
}

void read_item(Runtime& rt, int number, ByteString& variable, CallSite at) {
  called(rt, at).files.read_item(number, variable);
}

void write_line(Runtime& rt, int number, Operand s, CallSite at) {
  called(rt, at).files.write_line(number, s.view());
}

void close_all_files(Runtime& rt, CallSite at) {
  called(rt, at).files.close_all_files();
}

int divide(Runtime& rt, int dividend, int divisor, CallSite at) {
  called(rt, at);
  // Both cases must be caught before dividing, since C++ leaves them undefined: with a 32-bit int,
  // -2147483648 / -1 would be 2147483648, one above INT_MAX.
  if (divisor == 0 || (dividend == INT_MIN && divisor == -1)) {
    raise_error(ErrorNumber::division_by_zero);
  }
  // The quotient is cut towards zero: -7 / 2 gives -3.
  return dividend / divisor;
}

ByteString new_string(Runtime& rt, std::string_view bytes, CallSite at) {
  called(rt, at);
  // A length equal to max_length() still passes. The test belongs here because the ByteString
  // constructor only asserts the limit.
  if (bytes.size() > rt.strings.max_length()) raise_error(ErrorNumber::illegal_function_call);
  return ByteString::copy_of(rt.strings, bytes);
}

ByteString upper_case(Runtime& rt, Operand s, CallSite at) {
  // The StringSpace as first argument selects the string function, not this service again.
  return upper_case(called(rt, at).strings, std::move(s));
}

ByteString lower_case(Runtime& rt, Operand s, CallSite at) {
  return lower_case(called(rt, at).strings, std::move(s));
}

ByteString first_character(Runtime& rt, Operand s, CallSite at) {
  return first_character(called(rt, at).strings, std::move(s));
}

bool equal(Runtime& rt, Operand a, Operand b, CallSite at) {
  called(rt, at);
  // Comparing makes no new string, so no string space is passed on.
  return velko::equal(std::move(a), std::move(b));
}

bool first_character_kept_by_upper_case(Runtime& rt, Operand s, CallSite at) {
  return first_character_kept_by_upper_case(called(rt, at).strings, std::move(s));
}

bool first_character_kept_by_lower_case(Runtime& rt, Operand s, CallSite at) {
  return first_character_kept_by_lower_case(called(rt, at).strings, std::move(s));
}

ByteString one_byte_string(Runtime& rt, int code, CallSite at) {
  return one_byte_string(called(rt, at).strings, code);
}

ByteString concat(Runtime& rt, Operand a, Operand b, CallSite at) {
  return concat(called(rt, at).strings, std::move(a), std::move(b));
}

void append_with_byte(Runtime& rt, ByteString& variable, Operand tail, int code, CallSite at) {
  append_with_byte(called(rt, at).strings, variable, std::move(tail), code);
}

void assign(Runtime& rt, ByteString& variable, Operand value, CallSite at) {
  assign(called(rt, at).strings, variable, std::move(value));
}

}  // namespace velko
