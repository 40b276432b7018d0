#pragma once

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include "host/host.h"
#include "host/path_walk.h"
#include "host/terminal_turn.h"

namespace velko {

// The host on Linux: POSIX calls, with EINTR retried in one place for each call. Its terminal
// calls are in linux_terminal.cc.
class LinuxHost final : public Host {
 public:
  LinuxHost(int argc, char** argv);
  // Writes what was held for a standard output on disk, for a process that ends by returning.
  ~LinuxHost() override { write_held_streams(); }

  HostResult<HostHandle> open_file(const std::string& path, HostAccess access) override;
  HostResult<HostHandle> open_entry(const std::string& path, HostAccess access) override;
  HostResult<HostHandle> create_file(const std::string& path, unsigned permissions) override;
  HostResult<HostHandle> open_device(HostDevice device, int unit, HostAccess access) override;
  HostResult<std::size_t> read_file(HostHandle handle, char* into, std::size_t size) override;
  HostResult<std::size_t> write_file(HostHandle handle, const char* bytes,
                                     std::size_t size) override;
  HostResult<> truncate_file(HostHandle handle) override;
  HostResult<> close_file(HostHandle handle) override;
  HostResult<HostFileInfo> file_info(HostHandle handle) override;
  HostResult<> lock_file(HostHandle handle) override;
  HostResult<HostHandle> hold_file(HostHandle handle) override;
  HostResult<HostFileInfo> file_at(const std::string& path) override;
  std::string_view refusal() override { return refusal_; }
  HostResult<> switch_to_raw_mode(HostHandle handle) override;

  HostResult<std::string> current_directory() override;
  HostResult<> find_entry(const std::string& path) override;
  HostResult<std::vector<std::string>> list_directory(const std::string& path) override;
  bool may_write_directory(const std::string& path) override;

  std::vector<std::string> arguments() override;
  std::optional<std::string_view> environment_value(std::string_view name) override;
  bool standard_output_is_terminal() override;
  bool standard_input_is_terminal() override;
  std::optional<HostFileInfo> standard_stream_file(StandardStream stream) override;
  void shut_standard_stream(StandardStream stream) override;
  void write_standard_output(std::string_view bytes) override;
  void write_standard_error(std::string_view bytes) override;
  StreamLoss release_standard_streams() override;

  TerminalSize terminal_size() override;
  std::unique_ptr<TerminalCodes> terminal_codes() override;
  bool uses_utf8() override;
  std::vector<std::string> in_locale(std::span<const char32_t> characters) override;
  void take_terminal() override;
  void give_terminal_back() override;
  TerminalEvents terminal_events() override;
  std::string ask_terminal(std::string_view query, FindAnswer find, int timeout_ms) override;
  void set_terminal_restore(std::string_view bytes) override;
  void hold_output(HeldOutput* output) override { held_ = output; }

  HostVersion version() override { return {5, 0}; }
  SupportFault support_fault() override { return SupportFault::none; }
  std::size_t data_area() override { return 65536; }
  [[noreturn]] void end_process(int status) override;
  void switch_break_checking_off() override;
  void restore_break_checking() override;
  void wait_for_key(int pause_ms) override;

 private:
  // Writes held output out before a call that may wait, and after each signal that wakes it.
  void write_out_held_output();
  // Runs a call that may wait, again for as long as a signal interrupts it.
  template <class Call>
  auto waiting(Call call);
  // Waits until `fd` can be read (POLLIN) or written (POLLOUT).
  void wait_until(int fd, short events);
  bool may_wait(HostHandle handle) const;
  // Notes what the handle `opened` is, for may_wait and file_info, and answers `opened`.
  HostResult<HostHandle> note_opened(HostResult<HostHandle> opened);
  // Opens `path` as open_file describes, with `flags` (O_NOFOLLOW and O_CLOEXEC added); a link
  // in the last place is followed only when `follow`. The handle is not noted: a directory
  // listed is closed by its listing, never by close_file.
  HostResult<HostHandle> open_path(const std::string& path, int flags, bool follow,
                                   unsigned permissions = 0);
  // `error`, as `walk` answered it; a refusal's words are kept for refusal().
  int walk_error(const PathWalk& walk, int error);
  // The last entry of a walk opened for writing in a directory others may write: looked at
  // before it is opened, and the file opened the file looked at. -1 with errno set when it is
  // not opened, ELOOP for a link, which `walk` may follow, and kLookAgain for an entry swapped
  // between the look and the open.
  int open_output_with_care(PathWalk& walk, int flags);
  // The standard stream's bytes, written now or held until the process ends.
  void write_stream(StandardStream stream, std::string_view bytes);
  // Writes what was held for a standard output on disk, once the run has ended.
  void write_held_streams();
  // Writes to the stream's descriptor, counting what standard output refuses.
  void write_out(StandardStream stream, std::string_view bytes);
  // Reads an answer that came after its query gave up waiting, waiting for it a little
  // longer, and puts the keys around it back into the input.
  void take_late_answer();
  // Reads one whole key from standard input, byte by byte, so that a key typed after it stays
  // for the shell; nothing at the end of the input or on an error. An answer to `owed`, the
  // query still owed its answer (null for none), is no key, and the reading goes on past it.
  void read_key(FindAnswer owed);
  // The run's settings on the terminal again, after a stop or a wait for a key.
  void set_mode(const termios& mode);

  std::vector<std::string> arguments_;
  HeldOutput* held_ = nullptr;
  std::optional<bool> output_is_terminal_;
  // Each standard stream as a file on disk, once asked for; and whether it is shut.
  std::optional<std::optional<HostFileInfo>> stream_files_[2];
  bool stream_shut_[2] = {false, false};
  // While standard output is a file on disk: what each stream was given, in order.
  std::vector<std::pair<StandardStream, std::string>> held_streams_;
  bool streams_released_ = false;
  StreamLoss output_loss_;
  std::string refusal_;
  PathWalk::Start walk_start_{::geteuid(), std::nullopt};
  bool writing_out_held_ = false;
  std::vector<bool> streams_;   // by handle: not a regular file, so reads and writes may wait
  struct stat last_opened_ {};  // the file last opened, as it was found at its open
  HostHandle opened_handle_ = -1;
  std::map<HostHandle, termios> raw_terminals_;
  // The terminal on standard output while it is the run's, and the settings the run wants.
  bool terminal_taken_ = false;
  TerminalTurn terminal_turn_;  // held while the terminal is the run's, against other runs
  bool given_away_ = false;     // Ctrl-Z gave it back, and the run goes on in the background
  termios original_{};
  termios run_mode_{};                // the run's own settings
  termios mode_{};                    // the settings now: the run's, or the key wait's
  FindAnswer late_answer_ = nullptr;  // an answer still to come, until owed_until_
  std::chrono::steady_clock::time_point owed_until_{};
  std::optional<bool> utf8_;  // whether the locale's character set is UTF-8, once probed
};

}  // namespace velko
