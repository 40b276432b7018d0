#include "host/linux_host.h"
#include "host/signal_state.h"
#include "runtime/run/run_program.h"
#include "runtime/run/start_up.h"
#include "runtime/standard_error/failure_line.h"
#include "splitter/program_options.h"
#include "splitter/run_remarks.h"
#include "splitter/run_sequence.h"

int main(int argc, char** argv) {
  velko::signal_state::end_when_memory_runs_out(velko::kLackOfMemoryLine,
                                                velko::kLackOfMemoryStatus);
  velko::LinuxHost host(argc, argv);
  // --help and --version, and a command line that cannot be run, are answered before the
  // run-time starts: no console, no file.
  if (auto answer = velko::option_answer(host.arguments())) {
    host.write_standard_output(*answer);
    velko::StreamLoss loss = host.release_standard_streams();
    if (!host.standard_output_is_terminal()) {
      host.write_standard_error(velko::lost_output_warning(loss, "the text"));
    }
    return 0;
  }
  if (auto refusal = velko::command_line_refusal(host.arguments())) {
    host.write_standard_error(*refusal);
    return velko::kRefusedCommandLineStatus;
  }
  return velko::run_program(host, velko::run_sequence, velko::run_remarks);
}
