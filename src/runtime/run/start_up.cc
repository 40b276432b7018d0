#include "runtime/run/start_up.h"

#include <optional>
#include <string>

#include "host/process_host.h"
#include "runtime/errors/message_table.h"
#include "runtime/errors/raise_error.h"
#include "runtime/runtime.h"

namespace velko {
namespace {

// The program's own data and its 2,048-byte stack take this much of a full 64 KiB data
// area; the string space gets the rest.
constexpr std::size_t kFixedData = 65536 - StringSpace::kDefaultSize;
constexpr int kSupportLayerStatus = 255;
constexpr int kNotStartedStatus = 1;

// The support layer's own messages, for failures before the run-time has started.
bool support_layer_starts(ProcessHost& host) {
  const char* code = nullptr;
  const char* description = nullptr;
  switch (host.support_fault()) {
    case SupportFault::none:
      return true;
    case SupportFault::stack_overflow:
      code = "R6000", description = "- stack overflow";
      break;
    case SupportFault::floating_point_not_loaded:
      code = "R6002", description = "- floating point not loaded";
      break;
    case SupportFault::integer_divide_by_zero:
      code = "R6003", description = "- integer divide by 0";
      break;
  }
  std::string message(message_text(MessageId::run_time_error));
  host.write_standard_output(message + code + "\r\n" + description + "\r\n");
  return false;
}

// A string "NO87=" at the start of an environment entry makes start-up show what follows it.
void show_no87(ProcessHost& host) {
  std::optional<std::string_view> value = host.environment_value("NO87");
  if (!value) return;
  std::size_t start = value->find_first_not_of(' ');
  if (start != std::string_view::npos) {
    host.write_standard_output(std::string(value->substr(start)) + "\r\n");
  }
}

}  // namespace

std::optional<int> start_support_layer(ProcessHost& host) {
  if (host.version().major < 2) return kNotStartedStatus;  // too old to say anything
  if (!support_layer_starts(host)) return kSupportLayerStatus;
  show_no87(host);
  return std::nullopt;
}

void start_run_time(Runtime& rt) {
  ProcessHost& host = rt.host;
  HostVersion version = host.version();
  if (version.major == 2 && version.minor < 10) raise_error(ErrorNumber::requires_newer_host);
  rt.console.start_up();
  std::size_t data = host.data_area();
  if (data < kFixedData) raise_error(ErrorNumber::start_up_out_of_memory);
  rt.run.output_redirected = !host.standard_output_is_terminal();
  host.switch_break_checking_off();
  rt.run.break_checking_saved = true;
  std::size_t pool = data - kFixedData;
  if (pool == 0) raise_error(ErrorNumber::out_of_memory);  // no room for a string space at all
  // --large lifts the bound: strings grow as far as the host's memory allows.
  if (rt.options.large) {
    rt.strings.set_up_unbounded();
  } else {
    rt.strings.set_up(static_cast<int>(pool));
  }
}

}  // namespace velko
