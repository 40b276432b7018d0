#include "support/fake_run.h"

#include "runtime/errors/start_up.h"
#include "splitter/run_sequence.h"

namespace velko::testing {

int FakeRun::run(std::vector<std::string> arguments) {
  host.set_arguments(std::move(arguments));
  status = run_program(host, run_sequence);
  return status;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::string crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

}  // namespace velko::testing
