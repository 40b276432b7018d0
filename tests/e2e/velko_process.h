#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velko::e2e {

// How one run of the real binary ended.
struct Finished {
  // The exit status, minus the number of the signal that killed it, or 127 when velko could
  // not be started.
  int status = -1;
  std::string output;  // the bytes of standard output (empty when it went to a device)
  std::string errors;  // the bytes of standard error, for diagnosis
};

enum class StandardOutput { captured, null_device, full_device };

// Runs velko with `arguments` in `directory`, standard input from /dev/null and standard
// output to a file (or to /dev/null or /dev/full), so that velko sees redirected output.
// The environment is the test's own, less any NO87= entry, which would make velko print its
// value. A `file_size_limit` above 0 caps every file the run writes at that many bytes.
Finished run_velko(const std::string& directory, const std::vector<std::string>& arguments,
                   StandardOutput output = StandardOutput::captured, long file_size_limit = 0);

// velko with `arguments` in `directory`, started and not waited for: standard input from
// /dev/null, standard output and standard error into the files `output` and `errors` (made
// or emptied), or to /dev/null without them, and the environment as for run_velko. A run
// that a signal kills leaves no core file. Killed and reaped, should the test end first.
class StartedRun {
 public:
  StartedRun(const std::string& directory, const std::vector<std::string>& arguments,
             const std::optional<std::string>& output = std::nullopt,
             const std::optional<std::string>& errors = std::nullopt);
  StartedRun(const StartedRun&) = delete;
  StartedRun& operator=(const StartedRun&) = delete;
  ~StartedRun() { kill(); }

  pid_t pid() const { return pid_; }
  // The exit status, minus the signal that ended it, or 1000 when it has not ended within
  // `timeout_ms`.
  int wait(int timeout_ms = 10000);
  // Kills the run, if it still runs, and waits until it is gone.
  void kill();

 private:
  pid_t pid_ = -1;
};

// A fresh directory under /tmp, removed with everything in it when the object goes. Its path
// is short on purpose: the run-time charges each open file's full name to the string space.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::string& bytes) const;
  // The bytes of a regular file, or nothing when there is no such file.
  std::optional<std::string> read(const std::string& name) const;

  // Every entry of the directory and of the directories below it, by its path from here
  // ("logs/dsz.1"): "file " and the bytes of a regular file, "directory", or "symlink " and
  // its target. A hard link shows as a file.
  std::map<std::string, std::string> entries() const;

 private:
  std::string path_;
};

// Checks a directory whose entries were `before` and are `after` a command that was to split a
// log whole `splits` times there: every entry that was there is as it was, and the new ones,
// links aside, are `splits` pairs of outputs, a D file and then its U file by name, holding
// `lower` and `upper`.
void expect_whole_splits(const std::map<std::string, std::string>& before,
                         const std::map<std::string, std::string>& after, const std::string& upper,
                         const std::string& lower, std::size_t splits = 1);

}  // namespace velko::e2e
