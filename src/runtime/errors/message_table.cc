#include "runtime/errors/message_table.h"

namespace velko {
namespace {

struct Message {
  std::uint16_t id;
  const char* text;
};

constexpr std::uint16_t kEnd = 0xFFFF;
constexpr std::uint16_t kRunTimeErrors = 0x1000;

// Searched from the top; the first record whose identifier matches gives the text.
constexpr Message kMessages[] = {
    {0x1005, "Illegal function call"},
    {0x1006, "Overflow"},
    {0x1007, "Out of memory"},
    {0x100B, "Division by zero"},
    {0x100E, "Out of string space"},
    {0x1018, "Device timeout"},
    {0x1019, "Device fault"},
    {0x101B, "Out of paper"},
    {0x1034, "Bad file name or number"},
    {0x1035, "File not found"},
    {0x1036, "Bad file mode"},
    {0x1037, "File already open"},
    {0x1039, "Device I/O error"},
    {0x103D, "Disk full"},
    {0x103E, "Input past end of file"},
    {0x1040, "Bad file name"},
    {0x1043, "Too many files"},
    {0x1044, "Device unavailable"},
    {0x1046, "Permission denied"},
    {0x1047, "Disk not ready"},
    {0x1048, "Disk-media error"},
    {0x104B, "Path/File access error"},
    {0x104C, "Path not found"},
    {0x10FF, "Unprintable error"},
    {0x8007, "Hit any key to return to system"},
    {0x8008, " in "},
    {0x800A, "line "},
    {0x800B, "module "},
    {0x800C, " at address "},
    {0x9000, "String space corrupt"},
    {0x9007, "Out of stack space"},
    {0x9400, "No line number in "},
    {0x9800, "Requires DOS 2.10 or later"},
    {0x9802, "Out of memory"},
    {0x9803, "DOS memory-arena error"},
    {0x9804, "Far heap corrupt"},
    {0x9AFF, "\r\nrun-time error "},
    {kEnd, ""},
};

}  // namespace

std::string_view message_text(std::uint16_t id) {
  if (id < 0x100) id += kRunTimeErrors;
  for (const Message* m = kMessages; m->id != kEnd; ++m) {
    if (m->id == id) return m->text;
  }
  return message_text(MessageId::unprintable_error);
}

std::string_view message_text(MessageId id) {
  return message_text(static_cast<std::uint16_t>(id));
}

}  // namespace velko
