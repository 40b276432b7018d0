#pragma once

#include "host/host.h"

namespace velko {

// The host on Linux: POSIX calls, with EINTR retried in one place for each call.
class LinuxHost final : public Host {
 public:
  LinuxHost(int argc, char** argv);

  HostResult<HostHandle> open_file(const std::string& path, HostAccess access) override;
  HostResult<HostHandle> create_file(const std::string& path) override;
  HostResult<HostHandle> open_standard_output() override;
  HostResult<std::size_t> read_file(HostHandle handle, char* into, std::size_t size) override;
  HostWrite write_file(HostHandle handle, const char* bytes, std::size_t size) override;
  int truncate_file(HostHandle handle) override;
  int close_file(HostHandle handle) override;
  HostResult<HostFileInfo> file_info(HostHandle handle) override;

  std::string current_directory() override;
  HostResult<std::vector<std::string>> list_directory(const std::string& path) override;

  std::vector<std::string> arguments() override;
  std::vector<std::string> environment() override;
  bool standard_output_is_terminal() override;
  bool standard_input_is_terminal() override;
  void write_standard_output(std::string_view bytes) override;

  TerminalSize terminal_size() override;
  std::unique_ptr<TerminalCodes> terminal_codes() override;
  bool uses_utf8() override;
  std::string ask_terminal(std::string_view query, char terminator, int timeout_ms) override;
  void set_terminal_restore(std::string_view bytes) override;

 private:
  std::vector<std::string> arguments_;
  std::string terminal_restore_;
};

}  // namespace velko
