#pragma once

#include <string>
#include <vector>

#include "support/fake_host.h"
#include "support/screens.h"

namespace velko::test_support {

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

}  // namespace velko::test_support
