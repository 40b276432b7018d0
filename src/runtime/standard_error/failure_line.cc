/*
 * Composes the texts for a failed run and for lost output, and leaves the program's name and the
 * closing line feed to program_line.
 */
#include "runtime/standard_error/failure_line.h"

#include <cstdio>

#include "runtime/errors/error_number.h"
#include "runtime/errors/message_table.h"
#include "runtime/files/host_errors.h"
#include "runtime/standard_error/printable.h"
#include "runtime/standard_error/program_line.h"

namespace velko {

std::string failure_line(std::uint16_t number, const FailureCause& cause, bool utf8) {
  // The longest text, "internal error 0xFFFF", takes 21 characters and a NUL, so 32 bytes are
  // enough.
  char named[32];
  if (number < kEndOfRunTimeErrors) {
    std::snprintf(named, sizeof named, "run-time error %u", unsigned{number});
  } else {
    std::snprintf(named, sizeof named, "internal error 0x%04X", unsigned{number});
  }
  std::string text;
  // An empty file name drops its separator too, so the line never shows a stray ": ".
  if (!cause.file.empty()) text += printable_name(cause.file, utf8) + ": ";
  text += named;
  text += ": ";
  text += message_text(number);
  if (!cause.host_reason.empty()) text += " (" + printable_name(cause.host_reason, utf8) + ")";
  return program_line(text);
}

std::string lost_output_warning(StreamLoss loss, std::string_view what) {
  // The byte count alone decides: an error without lost bytes gives no warning.
  if (loss.bytes == 0) return {};
  std::string reason(host_reason(loss.error));
  return program_line("warning: standard output: " + std::to_string(loss.bytes) +
                      (loss.bytes == 1 ? " byte" : " bytes") + " of " + std::string(what) +
                      " were lost" + (reason.empty() ? "" : " (" + reason + ")"));
}

}  // namespace velko
