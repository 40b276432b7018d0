#pragma once

#include <cstdint>
#include <string_view>

namespace velko {

// The pieces of the fatal report and the ending, each with its identifier and its text: one
// row a piece, from which both the enum below and the message table are made.
#define VELKO_MESSAGES(ROW)                                   \
  ROW(unprintable_error, 0x10FF, "Unprintable error")         \
  ROW(hit_any_key, 0x8007, "Hit any key to return to system") \
  ROW(in, 0x8008, " in ")                                     \
  ROW(line, 0x800A, "line ")                                  \
  ROW(module, 0x800B, "module ")                              \
  ROW(at_address, 0x800C, " at address ")                     \
  ROW(no_line_number_in, 0x9400, "No line number in ")        \
  ROW(run_time_error, 0x9AFF, "\r\nrun-time error ")

enum class MessageId : std::uint16_t {
#define VELKO_ENUMERATOR(name, id, text) name = id,
  VELKO_MESSAGES(VELKO_ENUMERATOR)
#undef VELKO_ENUMERATOR
};

// The text of message `id`. A number below 256 is a run-time error number and is looked
// up as 0x1000 plus the number; an identifier without a record gives "Unprintable error".
std::string_view message_text(std::uint16_t id);
std::string_view message_text(MessageId id);

}  // namespace velko
