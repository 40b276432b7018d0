#pragma once

// Standard output, the one face that the terminal's and the process's share.

#include <optional>
#include <string_view>

namespace velko {

// Standard output and the environment, which both the console and start-up ask of the
// process: a face that the terminal's and the process's share.
class StandardOutput {
 public:
  virtual ~StandardOutput() = default;

  // The value of the environment's first entry `name`=value, as long as the host lives;
  // nothing when no entry has that name.
  virtual std::optional<std::string_view> environment_value(std::string_view name) = 0;
  virtual bool standard_output_is_terminal() = 0;
  // Bytes for standard output, all of them, waited on as a file's write is; what became of
  // them is not reported (printing never fails).
  virtual void write_standard_output(std::string_view bytes) = 0;
};

}  // namespace velko
