#include "host/linux_host.h"
#include "runtime/errors/start_up.h"
#include "splitter/run_sequence.h"

int main(int argc, char** argv) {
  velko::LinuxHost host(argc, argv);
  return velko::run_program(host, velko::run_sequence);
}
