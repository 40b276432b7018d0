#pragma once

#include <sys/stat.h>
#include <termios.h>

#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include "host/host.h"
#include "host/terminal_turn.h"

namespace velko {

// The host on Linux: POSIX calls, with EINTR retried in one place for each call. Its terminal
// calls are in linux_terminal.cc.
class LinuxHost final : public Host {
 public:
  LinuxHost(int argc, char** argv);

  HostResult<HostHandle> open_file(const std::string& path, HostAccess access) override;
  HostResult<HostHandle> open_entry(const std::string& path, HostAccess access) override;
  HostResult<HostHandle> create_file(const std::string& path) override;
  HostResult<HostHandle> open_device(HostDevice device, int unit, HostAccess access) override;
  HostResult<std::size_t> read_file(HostHandle handle, char* into, std::size_t size) override;
  HostResult<std::size_t> write_file(HostHandle handle, const char* bytes,
                                     std::size_t size) override;
  HostResult<> truncate_file(HostHandle handle) override;
  HostResult<> close_file(HostHandle handle) override;
  HostResult<HostFileInfo> file_info(HostHandle handle) override;
  HostResult<> lock_file(HostHandle handle) override;
  HostResult<> switch_to_raw_mode(HostHandle handle) override;

  HostResult<std::string> current_directory() override;
  HostResult<> find_entry(const std::string& path) override;
  HostResult<std::vector<std::string>> list_directory(const std::string& path) override;
  HostResult<HostLinkInfo> link_info(const std::string& path) override;

  std::vector<std::string> arguments() override;
  std::optional<std::string_view> environment_value(std::string_view name) override;
  bool standard_output_is_terminal() override;
  bool standard_input_is_terminal() override;
  std::optional<HostFileInfo> standard_output_file() override;
  void shut_standard_output() override { output_shut_ = true; }
  void write_standard_output(std::string_view bytes) override;
  void write_standard_error(std::string_view bytes) override;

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
  // Hands held output over before a call that may wait, and after each signal that wakes it.
  void hand_over();
  // Runs a call that may wait, again for as long as a signal interrupts it.
  template <class Call>
  auto waiting(Call call);
  // Waits until `fd` can be read (POLLIN) or written (POLLOUT).
  void wait_until(int fd, short events);
  bool may_wait(HostHandle handle) const;
  void note_opened(HostHandle handle);
  HostResult<HostHandle> open_with(const std::string& path, int flags);
  // Whether held output is handed over before opening `path`, as before a call that may wait:
  // always, unless standard output is a file on disk and `path` is one too, or is to be
  // created.
  bool hands_over_before_opening(const std::string& path, bool creating);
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
  std::optional<std::optional<HostFileInfo>> output_file_;  // once asked for
  bool output_shut_ = false;
  bool handing_over_ = false;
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
};

}  // namespace velko
