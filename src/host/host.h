#pragma once

#include "host/file_host.h"
#include "host/process_host.h"
#include "host/terminal_host.h"

namespace velko {

// Everything the run-time asks of the operating system, and nothing more, in three faces:
// files and directories, the terminal, and the process. The run-time never calls the
// operating system itself, and each of its parts is handed only the face it uses: LinuxHost
// is the real host, FakeHost keeps files in memory and fails any call on demand, so tests
// reach every failure path.
class Host : public FileHost, public TerminalHost, public ProcessHost {};

}  // namespace velko
