#pragma once

// The host's face for files and directories, and the answers of every host call that can fail.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velko {

// A host file handle, as the host hands it out.
using HostHandle = int;

// The value of a host call that only succeeds or fails.
struct Done {};

// The answer of every host call that can fail: its value, and the errno the host reported (0
// when it succeeded). A write that stopped early has both: the bytes the host took, and why
// it stopped (0 for a short count without an error).
template <class T = Done>
struct HostResult {
  T value{};
  int error = 0;
  bool ok() const { return error == 0; }
};

enum class HostAccess { read, write };

// The devices that a program can open by name: the terminal's keyboard, standard output,
// the printers and the serial ports (units from 1).
enum class HostDevice { keyboard, standard_output, printer, serial_port };

struct HostFileInfo {
  bool is_directory = false;
  // Character devices, FIFOs and sockets: streams without a length or a position.
  bool is_character_device = false;
  bool is_terminal = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  unsigned permissions = 0666;  // who may read and write it, as the mode's low bits say
};

// The host's own refusal, beside the errno values a call can answer with: an entry that
// someone other than the run's user and root could have planted, in a directory they may
// write, which the host neither follows (a symbolic link) nor writes (a file of theirs, a FIFO,
// a device). refusal() says what and whose it is.
inline constexpr int kUntrustedEntry = -1;

// The streams the run writes its screen and its messages to.
enum class StandardStream { output, error };

// What the run-time asks of the operating system's files and directories.
class FileHost {
 public:
  virtual ~FileHost() = default;

  // Files. Interrupted calls are retried inside the host; every other error is reported.
  //
  // A path that does not begin with '/' starts at the working directory. Each of its
  // directories is found from the one before it, and a symbolic link on the way is followed
  // only when it is the run's user's or root's, or lies in a directory nobody else may write;
  // any other is refused with kUntrustedEntry. An open for writing refuses the same way an
  // existing file of another user's, a FIFO or a device in a directory others may write,
  // before anything is cut, written or waited on.
  virtual HostResult<HostHandle> open_file(const std::string& path, HostAccess access) = 0;
  // Opens as open_file does, but an entry that is a symbolic link is not followed: it is
  // refused with ELOOP, whatever it leads to. One call then says both whether the entry is
  // there (ENOENT and ENOTDIR as a look at the entry would say them) and, when it is, opens it.
  virtual HostResult<HostHandle> open_entry(const std::string& path, HostAccess access) = 0;
  // Creates a file that does not exist yet, for writing, with at most `permissions` (less what
  // the process's file-creation mask takes away); an existing one is left alone.
  virtual HostResult<HostHandle> create_file(const std::string& path, unsigned permissions) = 0;
  virtual HostResult<HostHandle> open_device(HostDevice device, int unit, HostAccess access) = 0;
  virtual HostResult<std::size_t> read_file(HostHandle handle, char* into, std::size_t size) = 0;
  // Writes all `size` bytes unless the host refuses some, and answers with the bytes it
  // took. A handle that cannot take more just now (a non-blocking one) is waited on, never
  // counted as refusing.
  virtual HostResult<std::size_t> write_file(HostHandle handle, const char* bytes,
                                             std::size_t size) = 0;
  // Cuts the file to length 0.
  virtual HostResult<> truncate_file(HostHandle handle) = 0;
  // The handle is given up even when the close fails, and a terminal switched to raw mode gets
  // its settings back first.
  virtual HostResult<> close_file(HostHandle handle) = 0;
  virtual HostResult<HostFileInfo> file_info(HostHandle handle) = 0;
  // Holds the file, open for writing, under a lock that only a writer can take, until every
  // handle of that open is closed; refuses at once with EWOULDBLOCK when another writer holds
  // one. A lock goes with the process that holds it, however that ends. Where a reader's lock
  // keeps a writer's out (readers may not write the file, and must not keep a run from it),
  // or the file system keeps no locks, it answers ENOLCK.
  virtual HostResult<> lock_file(HostHandle handle) = 0;
  // A second handle of the same open file, holding on to it (and to its lock) when the first
  // is closed: while it is held the file's identity cannot pass to another file.
  virtual HostResult<HostHandle> hold_file(HostHandle handle) = 0;
  // What `path` leads to now, found as open_file finds it, without opening it.
  virtual HostResult<HostFileInfo> file_at(const std::string& path) = 0;
  // Why the last call answered kUntrustedEntry, in a few words that name the entry's owner.
  virtual std::string_view refusal() = 0;
  // Switches the terminal on `handle` to raw transfer (no echo, no line editing, no signal
  // keys, no translation) until it is closed.
  virtual HostResult<> switch_to_raw_mode(HostHandle handle) = 0;

  // Directories. The current directory is an absolute path with '/' separators; it cannot
  // be had once it has been removed. Paths are found as open_file finds them.
  virtual HostResult<std::string> current_directory() = 0;
  // Whether `path` names a directory entry (ENOENT when there is none). A link in its last
  // place is not followed: one that leads nowhere is an entry all the same.
  virtual HostResult<> find_entry(const std::string& path) = 0;
  // The names of the directory's entries, in no particular order, "." and ".." left out.
  virtual HostResult<std::vector<std::string>> list_directory(const std::string& path) = 0;
  // Whether the run's user may make entries in the directory `path`, as the system would
  // decide for a create there now (a read-only file system says no). Only advice: what is
  // made there is made as open_file and create_file make it.
  virtual bool may_write_directory(const std::string& path) = 0;

  // The standard streams as files on disk. What the stream is when it is one, as it was at
  // the first ask; nothing for a terminal, a pipe or a device. While standard output is one,
  // nothing is written to it until the process ends, when the run knows every file it opened and so
  // whether it was one of them; standard error's bytes wait with it, in their order.
  virtual std::optional<HostFileInfo> standard_stream_file(StandardStream stream) = 0;
  // The stream is one of the run's own files: from now on nothing is written to it.
  virtual void shut_standard_stream(StandardStream stream) = 0;
};

}  // namespace velko
