#include "runtime/files/run_files.h"

#include <optional>

#include "runtime/errors/raise_error.h"
#include "runtime/files/host_errors.h"

namespace velko {

RunFiles::~RunFiles() {
  for (const RunFile& file : files_)
    host_.close_file(file.held);
}

void RunFiles::check(std::string_view name, const FileIdentity& identity, FileMode mode) {
  // Standard error gets nothing when it is a file of the run (a job that keeps its messages
  // beside its log sends it there); the run goes on, and its status tells how it ended.
  if (is_standard_stream(StandardStream::error, identity)) {
    host_.shut_standard_stream(StandardStream::error);
  }
  // Standard output redirected to a file of the run: the screen's text would land in the log
  // and be read back as items, or be mixed into an output. It gets nothing more.
  if (is_standard_stream(StandardStream::output, identity)) {
    host_.shut_standard_stream(StandardStream::output);
    raise_error(ErrorNumber::file_already_open);
  }
  for (const RunFile& earlier : files_) {
    // A file closed earlier in the run under another name, as a link can give it: writing to
    // it again would cut away what the run wrote there.
    if (mode == FileMode::output && earlier.identity == identity) {
      raise_error(ErrorNumber::file_already_open);
    }
    // A log read again, by a later pass, must be the file the first pass read: a log rotated
    // in between would split two logs into one pair of outputs.
    if (mode == FileMode::input && earlier.mode == FileMode::input && earlier.name == name &&
        earlier.identity != identity) {
      raise_error(replaced_log_error());
    }
  }
}

void RunFiles::hold(std::string_view name, const FileIdentity& identity, FileMode mode,
                    HostHandle held) {
  files_.push_back({std::string(name), identity, mode, held});
}

bool RunFiles::is_standard_stream(StandardStream stream, const FileIdentity& identity) {
  std::optional<HostFileInfo> file = host_.standard_stream_file(stream);
  return file && identity_of(*file) == identity;
}

}  // namespace velko
