#include "runtime/errors/message_table.h"

#include "runtime/errors/error_number.h"

namespace velko {
namespace {

struct Message {
  std::uint16_t id;
  const char* text;
};

constexpr std::uint16_t kEnd = 0xFFFF;
constexpr std::uint16_t kRunTimeErrors = 0x1000;

// The record of a run-time error N has the identifier 0x1000 + N; an internal failure's
// record has the failure's own identifier.
constexpr std::uint16_t record_id(std::uint16_t number) {
  return number < kEndOfRunTimeErrors ? kRunTimeErrors + number : number;
}

// Searched from the top; the first record whose identifier matches gives the text.
constexpr Message kMessages[] = {
#define VELKO_RECORD(name, number, text) {record_id(number), text},
    VELKO_ERROR_NUMBERS(VELKO_RECORD)
#undef VELKO_RECORD
#define VELKO_PIECE(name, id, text) {id, text},
        VELKO_MESSAGES(VELKO_PIECE)
#undef VELKO_PIECE
            {kEnd, ""},
};

}  // namespace

std::string_view message_text(std::uint16_t id) {
  if (id < kEndOfRunTimeErrors) id += kRunTimeErrors;
  for (const Message* m = kMessages; m->id != kEnd; ++m) {
    if (m->id == id) return m->text;
  }
  return message_text(MessageId::unprintable_error);
}

std::string_view message_text(MessageId id) {
  return message_text(static_cast<std::uint16_t>(id));
}

}  // namespace velko
