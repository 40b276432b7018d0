/*
 * Answers questions about a finished run by reading the Runtime it refers to at the time of the
 * call, so that Runtime must outlive this object and the references handed out.
 */
#include "runtime/run/ended_run.h"

#include "runtime/runtime.h"

namespace velko {

std::uint16_t EndedRun::first_error() const {
  return rt_.errors.first_error;
}

const FailureCause& EndedRun::first_cause() const {
  return rt_.errors.first_cause;
}

const RunOptions& EndedRun::options() const {
  return rt_.options;
}

const std::string& EndedRun::command_tail() const {
  return rt_.command_line;
}

std::string EndedRun::known_name(std::string_view spelled) const {
  return rt_.files.known_name(spelled);
}

const std::string& EndedRun::file_with_bare_line_feeds() const {
  return rt_.files.file_with_bare_line_feeds();
}

bool EndedRun::utf8() const {
  TerminalHost& terminal = rt_.host;
  return terminal.uses_utf8();
}

// This and process() return the same host object; the return type narrows what the caller can
// reach.
FileHost& EndedRun::files() const {
  return rt_.host;
}

ProcessHost& EndedRun::process() const {
  return rt_.host;
}

}  // namespace velko
