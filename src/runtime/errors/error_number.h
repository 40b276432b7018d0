#pragma once

#include <cstdint>

namespace velko {

// Every run-time error (1 to 255) and every internal or start-up failure (0x9000 and above)
// that velko can report, each with its message text: one row a number, from which both the
// enum below and the message table are made. Any 16-bit value can be raised; a number
// without a row prints "Unprintable error".
//
// A few rows name failures that cannot happen on Linux and are never raised here, but keep
// their texts for a report of any number: overflow (no arithmetic-overflow trap), device
// fault and out of paper (no device reports a write fault or paper), string space corrupt
// (the space is a budget that cannot be damaged), out of stack space (the trap's target runs
// on the ordinary stack), and the two failures of a communications device's memory.
#define VELKO_ERROR_NUMBERS(ROW)                                                   \
  ROW(illegal_function_call, 5, "Illegal function call")                           \
  ROW(overflow, 6, "Overflow")                                                     \
  ROW(out_of_memory, 7, "Out of memory")                                           \
  ROW(division_by_zero, 11, "Division by zero")                                    \
  ROW(out_of_string_space, 14, "Out of string space")                              \
  ROW(device_timeout, 24, "Device timeout")                                        \
  ROW(device_fault, 25, "Device fault")                                            \
  ROW(out_of_paper, 27, "Out of paper")                                            \
  ROW(bad_file_name_or_number, 52, "Bad file name or number")                      \
  ROW(file_not_found, 53, "File not found")                                        \
  ROW(bad_file_mode, 54, "Bad file mode")                                          \
  ROW(file_already_open, 55, "File already open")                                  \
  ROW(device_io_error, 57, "Device I/O error")                                     \
  ROW(disk_full, 61, "Disk full")                                                  \
  ROW(input_past_end_of_file, 62, "Input past end of file")                        \
  ROW(bad_file_name, 64, "Bad file name")                                          \
  ROW(too_many_files, 67, "Too many files")                                        \
  ROW(device_unavailable, 68, "Device unavailable")                                \
  ROW(permission_denied, 70, "Permission denied")                                  \
  ROW(disk_not_ready, 71, "Disk not ready")                                        \
  ROW(disk_media_error, 72, "Disk-media error")                                    \
  ROW(path_file_access_error, 75, "Path/File access error")                        \
  ROW(path_not_found, 76, "Path not found")                                        \
  /* Internal failures: never trapped, reported with their location. */            \
  ROW(string_space_corrupt, 0x9000, "String space corrupt")                        \
  ROW(out_of_stack_space, 0x9007, "Out of stack space")                            \
  /* Start-up failures: never offered to the trap, reported without a location. */ \
  ROW(requires_newer_host, 0x9800, "Requires DOS 2.10 or later")                   \
  ROW(start_up_out_of_memory, 0x9802, "Out of memory")                             \
  ROW(host_memory_arena_error, 0x9803, "DOS memory-arena error")                   \
  ROW(far_heap_corrupt, 0x9804, "Far heap corrupt")

enum class ErrorNumber : std::uint16_t {
  none = 0,
#define VELKO_ENUMERATOR(name, number, text) name = number,
  VELKO_ERROR_NUMBERS(VELKO_ENUMERATOR)
#undef VELKO_ENUMERATOR
};

// The classes of number, which decide how a raised error is treated. A run-time error is a
// number below kEndOfRunTimeErrors: the trap may take it, its message is found under 0x1000
// plus the number, and it is the run's exit status. Every number from there on identifies an
// internal or start-up failure: never trapped, its message found under the number itself.
// From kFirstStartUpFailure on, its report names no location and waits for no key.
constexpr std::uint16_t kEndOfRunTimeErrors = 0x100;
constexpr std::uint16_t kFirstStartUpFailure = 0x9800;

constexpr std::uint16_t number_of(ErrorNumber n) {
  return static_cast<std::uint16_t>(n);
}

}  // namespace velko
