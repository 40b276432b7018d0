#pragma once

#include <signal.h>

#include "host/host.h"

namespace velko {

// The host on Linux: POSIX calls, with EINTR retried in one place for each call.
class LinuxHost final : public Host {
 public:
  LinuxHost(int argc, char** argv);

  HostResult<HostHandle> open_file(const std::string& path, HostAccess access) override;
  HostResult<HostHandle> create_file(const std::string& path) override;
  HostResult<HostHandle> open_device(HostDevice device, int unit, HostAccess access) override;
  HostResult<std::size_t> read_file(HostHandle handle, char* into, std::size_t size) override;
  HostWrite write_file(HostHandle handle, const char* bytes, std::size_t size) override;
  int truncate_file(HostHandle handle) override;
  int close_file(HostHandle handle) override;
  HostResult<HostFileInfo> file_info(HostHandle handle) override;

  std::string current_directory() override;
  int find_entry(const std::string& path) override;
  HostResult<std::vector<std::string>> list_directory(const std::string& path) override;

  std::vector<std::string> arguments() override;
  std::vector<std::string> environment() override;
  bool standard_output_is_terminal() override;
  bool standard_input_is_terminal() override;
  void write_standard_output(std::string_view bytes) override;
  void write_standard_error(std::string_view bytes) override;

  TerminalSize terminal_size() override;
  std::unique_ptr<TerminalCodes> terminal_codes() override;
  bool uses_utf8() override;
  std::string ask_terminal(std::string_view query, char terminator, int timeout_ms) override;
  void set_terminal_restore(std::string_view bytes) override;

  HostVersion version() override { return {5, 0}; }
  SupportFault support_fault() override { return SupportFault::none; }
  std::size_t data_area() override { return 65536; }
  void switch_break_checking_off() override;
  void restore_break_checking() override;
  void run_with_division_trap(const std::function<void()>& body,
                              const std::function<void()>& on_fault) override;
  void wait_for_key(int pause_ms) override;

 private:
  std::vector<std::string> arguments_;
  struct sigaction saved_interrupt_ {};
  struct sigaction saved_quit_ {};
};

}  // namespace velko
