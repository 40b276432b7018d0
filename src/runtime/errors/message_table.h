#pragma once

#include <cstdint>
#include <string_view>

namespace velko {

// Identifiers of the pieces of the fatal report and the ending.
enum class MessageId : std::uint16_t {
  hit_any_key = 0x8007,
  in = 0x8008,
  line = 0x800A,
  module = 0x800B,
  at_address = 0x800C,
  no_line_number_in = 0x9400,
  run_time_error = 0x9AFF,
  unprintable_error = 0x10FF,
};

// The text of message `id`. A number below 256 is a run-time error number and is looked
// up as 0x1000 plus the number; an identifier without a record gives "Unprintable error".
std::string_view message_text(std::uint16_t id);
std::string_view message_text(MessageId id);

}  // namespace velko
