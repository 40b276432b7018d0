/*
 * Runs the whole program on the in-memory host and keeps its exit status beside it.
 */
#include "support/fake_run.h"

#include "runtime/run/run_program.h"
#include "splitter/run_sequence.h"

namespace velko::test_support {

int FakeRun::run(std::vector<std::string> arguments) {
  host.set_arguments(std::move(arguments));
  status = run_program(host, run_sequence);
  return status;
}

}  // namespace velko::test_support
