#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/file_host.h"
#include "runtime/files/file_identity.h"
#include "runtime/files/file_mode.h"

namespace velko {

// Every file on disk opened in the run, open or closed since, each held open until the run
// ends: a closed file's identity could otherwise pass to a file made later. A file about to be
// opened is checked against them and against the run's standard streams.
class RunFiles {
 public:
  explicit RunFiles(FileHost& host) : host_(host) {}
  // Closes the handles held.
  ~RunFiles();
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;

  // Raises 55 for a file on disk that is standard output or, for an output, one that the run
  // has opened before; and 75 for a log that is not the file the run read under its name
  // before. Standard error gets nothing more when it is the file.
  void check(std::string_view name, const FileIdentity& identity, FileMode mode);
  // Keeps `held`, a handle of the file opened as `name` (canonical), to the run's end.
  void hold(std::string_view name, const FileIdentity& identity, FileMode mode, HostHandle held);

 private:
  struct RunFile {
    std::string name;  // canonical
    FileIdentity identity;
    FileMode mode;
    HostHandle held;
  };

  // Whether `stream` is the file of `identity`.
  bool is_standard_stream(StandardStream stream, const FileIdentity& identity);

  FileHost& host_;
  std::vector<RunFile> files_;
};

}  // namespace velko
