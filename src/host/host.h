#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/answer_span.h"
#include "host/terminal_codes.h"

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

// What standard output could not take over the run: the bytes lost, and the errno of the
// first refusal.
struct StreamLoss {
  std::uint64_t bytes = 0;
  int error = 0;
};

// The size of the terminal on standard output; 0 for what is not known.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

// The host's version, as start-up checks it.
struct HostVersion {
  int major = 0;
  int minor = 0;
};

// A failure of the layer that sets up the stack and the arithmetic support, before the
// run-time has started.
enum class SupportFault { none, stack_overflow, floating_point_not_loaded, integer_divide_by_zero };

// What happened to the terminal, by signals, since the host was last asked: the run was
// stopped and has gone on (Ctrl-Z and fg, or SIGSTOP and SIGCONT), or the size changed.
struct TerminalEvents {
  bool continued = false;
  bool resized = false;
};

// What end_process throws in a host that runs the program inside a process that goes on (a
// test's), to be caught where the run began.
struct ProcessEnd {
  int status;
};

// Output that the run-time gathers before it hands it to the host. The host asks for it
// before each call that may wait (an open, a read or write of anything but a regular file,
// the key wait) and again whenever a signal wakes such a wait, so that a person at the
// terminal sees what has been printed, drawn anew after a resume or a resize. The host
// calls it from the run's own flow, never from a signal handler, and never from within
// write_standard_output.
class HeldOutput {
 public:
  virtual ~HeldOutput() = default;
  virtual void hand_over() = 0;
};

// Everything the run-time asks of the operating system, and nothing more. The run-time
// never calls the operating system itself: LinuxHost is the real host, FakeHost keeps
// files in memory and fails any call on demand, so tests reach every failure path.
class Host {
 public:
  virtual ~Host() = default;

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

  // The process.
  virtual std::vector<std::string> arguments() = 0;  // after the program name
  // The value of the environment's first entry `name`=value, as long as the host lives;
  // nothing when no entry has that name.
  virtual std::optional<std::string_view> environment_value(std::string_view name) = 0;
  virtual bool standard_output_is_terminal() = 0;
  virtual bool standard_input_is_terminal() = 0;
  // What the stream is when it is a file on disk, as it was at the first ask; nothing for a
  // terminal, a pipe or a device. While standard output is one, nothing is written to it until
  // the process ends, when the run knows every file it opened and so whether it was one of
  // them; standard error's bytes wait with it, in their order.
  virtual std::optional<HostFileInfo> standard_stream_file(StandardStream stream) = 0;
  // The stream is one of the run's own files: from now on nothing is written to it.
  virtual void shut_standard_stream(StandardStream stream) = 0;
  // Bytes for standard output, all of them, waited on as write_file does; what became of
  // them is not reported (printing never fails).
  virtual void write_standard_output(std::string_view bytes) = 0;
  // Bytes for standard error, likewise.
  virtual void write_standard_error(std::string_view bytes) = 0;
  // Writes what is held for a standard output on disk, once the run's files are all closed,
  // and from then on writes both streams at once; answers what standard output has lost over
  // the whole run. A closed pipe loses nothing: whoever read it wants no more.
  virtual StreamLoss release_standard_streams() = 0;

  // The terminal on standard output.
  virtual TerminalSize terminal_size() = 0;
  // Its control sequences, from what TERM names; ANSI ones for a kind the host does not know.
  virtual std::unique_ptr<TerminalCodes> terminal_codes() = 0;
  // Whether the locale's character set is UTF-8.
  virtual bool uses_utf8() = 0;
  // Each character as the locale's character set writes it in one column of the terminal;
  // "" for a character it has no such form for.
  virtual std::vector<std::string> in_locale(std::span<const char32_t> characters) = 0;
  // From console start-up to the ending the terminal is the run's: typed keys are neither
  // echoed nor acted on (the interrupt and quit keys included) and stay in its input for
  // whoever reads it next, edited by its own line editing; Ctrl-Z gives it back for as long as
  // the run is stopped.
  virtual void take_terminal() = 0;
  // Puts every setting back as take_terminal found it.
  virtual void give_terminal_back() = 0;
  virtual TerminalEvents terminal_events() = 0;
  // Sends `query` to the terminal and returns its answer, found by `find` among whatever else
  // comes (keys typed ahead, which go back to the terminal's input), waiting at most
  // `timeout_ms`; "" when there is no answer in time. An answer that comes later is taken out
  // of the input before the key wait and before the terminal is given back, waited for a
  // little longer there, and is never taken for the key.
  virtual std::string ask_terminal(std::string_view query, FindAnswer find, int timeout_ms) = 0;
  // The bytes that put the terminal's display back, should the run be stopped or ended by a
  // signal before the console has given the terminal back itself; "" once it has.
  virtual void set_terminal_restore(std::string_view bytes) = 0;
  // Where to hand held output over (null for nowhere).
  virtual void hold_output(HeldOutput* output) = 0;

  // Start-up and ending.
  virtual HostVersion version() = 0;
  virtual SupportFault support_fault() = 0;
  // The bytes of memory the program's data area gets: at most 65,536.
  virtual std::size_t data_area() = 0;
  // Ends the process with exit status `status`, once the run has given back what it changed;
  // a host whose process must go on throws ProcessEnd instead.
  [[noreturn]] virtual void end_process(int status) = 0;
  // Keyboard break requests (the terminal's interrupt and quit keys) are ignored from now
  // on, until restore_break_checking puts back what was there before where that outlives the
  // process; the ending calls it just before end_process.
  virtual void switch_break_checking_off() = 0;
  virtual void restore_break_checking() = 0;
  // After a pause of `pause_ms`, throws away every key typed so far and waits for one more,
  // which is not echoed and is read whole (all the bytes of an arrow or function key); any
  // key ends the wait, the interrupt, quit, suspend and flow-control keys included.
  virtual void wait_for_key(int pause_ms) = 0;
};

}  // namespace velko
