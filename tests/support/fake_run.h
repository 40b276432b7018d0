#pragma once

#include <string>
#include <vector>

#include "host/fake_host.h"

namespace velko::testing {

// A fake host whose current directory is /w (C:\W), for a run of the whole program.
struct FakeRun {
  FakeHost host;
  int status = -1;

  FakeRun() {
    host.add_directory("/w");
    host.set_current_directory("/w");
  }
  // Runs velko with these arguments; returns the exit status.
  int run(std::vector<std::string> arguments);
  const std::string& output() const { return host.standard_output(); }
  std::string file(const std::string& name) const { return host.contents("/w/" + name); }
  bool has(const std::string& name) const { return host.exists("/w/" + name); }
};

// The lines of a file or of the output, without their CR LF.
std::vector<std::string> lines_of(const std::string& text);

// Joins lines, each ended by CR LF.
std::string crlf(const std::vector<std::string>& lines);

}  // namespace velko::testing
