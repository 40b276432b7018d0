#pragma once

#include <cstdint>

namespace velko {

// A run-time error number (1 to 255), or the identifier of an internal or start-up
// failure (0x9000 and above). Any 16-bit value can be raised; the ones below are the
// ones this system raises.
enum class ErrorNumber : std::uint16_t {
  none = 0,
  illegal_function_call = 5,
  overflow = 6,
  out_of_memory = 7,
  division_by_zero = 11,
  out_of_string_space = 14,
  device_timeout = 24,
  device_fault = 25,
  out_of_paper = 27,
  bad_file_name_or_number = 52,
  file_not_found = 53,
  bad_file_mode = 54,
  file_already_open = 55,
  device_io_error = 57,
  disk_full = 61,
  input_past_end_of_file = 62,
  bad_file_name = 64,
  too_many_files = 67,
  device_unavailable = 68,
  permission_denied = 70,
  disk_not_ready = 71,
  disk_media_error = 72,
  path_file_access_error = 75,
  path_not_found = 76,

  // Internal failures: never trapped, reported with their location.
  string_space_corrupt = 0x9000,
  out_of_stack_space = 0x9007,
  // Start-up failures: never offered to the trap, reported without a location.
  requires_newer_host = 0x9800,
  start_up_out_of_memory = 0x9802,
  host_memory_arena_error = 0x9803,
  far_heap_corrupt = 0x9804,
};

constexpr std::uint16_t number_of(ErrorNumber n) {
  return static_cast<std::uint16_t>(n);
}

}  // namespace velko
