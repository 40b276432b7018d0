#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/host.h"

namespace velko {

// The kinds of host call that FakeHost counts and can make fail.
enum class HostCall {
  open_file,
  create_file,
  open_device,
  read_file,
  write_file,
  truncate_file,
  close_file,
  file_info,
  find_entry,
  list_directory,
  switch_to_raw_mode,
  lock_file,
  hold_file,
  file_at,
  current_directory,
};

// The call's name as the Host interface spells it, for messages.
const char* name_of(HostCall call);

// A host that keeps its files in memory and keeps a log of what was done to them. Each kind of
// call that HostCall names can be made to fail: the k-th call of that kind fails with a chosen
// errno, and a write can also be cut short. Paths are absolute, with '/' separators.
class FakeHost final : public Host {
 public:
  FakeHost();

  // Setting up the world.
  void add_directory(const std::string& path);
  void add_file(const std::string& path, std::string contents);
  // A FIFO, terminal or other stream: reads deliver `contents`, writes are kept.
  void add_character_device(const std::string& path, std::string contents = "",
                            bool terminal = false);
  // The permissions of the file at `path`.
  unsigned permissions(const std::string& path) const { return find(path)->permissions; }
  void set_permissions(const std::string& path, unsigned bits) { find(path)->permissions = bits; }
  // Makes `alias` another name for the same file, as a hard or symbolic link would.
  void add_link(const std::string& existing, const std::string& alias);
  // A symbolic link at `alias` to `target`, which need not exist; `loops` makes it one of a
  // loop of links that leads nowhere.
  struct SymbolicLink {
    bool owned_by_user = true;
    bool directory_shared = false;
    bool loops = false;
  };
  void add_symbolic_link(const std::string& target, const std::string& alias, SymbolicLink link);
  // Another process holds `path` locked.
  void lock_elsewhere(const std::string& path) { locked_elsewhere_.insert(find(path)); }
  // Standard output, or standard error, is the file at `path`, redirected there.
  void set_standard_output_file(const std::string& path) { stream_files_[0] = find(path); }
  void set_standard_error_file(const std::string& path) { stream_files_[1] = find(path); }
  void set_current_directory(std::string path) { current_directory_ = std::move(path); }
  void set_arguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
  void set_environment(std::vector<std::string> entries) { environment_ = std::move(entries); }
  void set_terminals(bool standard_input, bool standard_output);
  // At most this many bytes per read, to move buffer refills around.
  void set_read_limit(std::size_t bytes) { read_limit_ = bytes; }

  // Start-up.
  void set_version(HostVersion version) { version_ = version; }
  void set_support_fault(SupportFault fault) { support_fault_ = fault; }
  void set_data_area(std::size_t bytes) { data_area_ = bytes; }
  int keys_waited_for() const { return keys_waited_for_; }

  // Faults. `nth` counts calls of that kind from the start of the run, from 1.
  void fail(HostCall call, int nth, int error);
  void cut_write_short(int nth, std::size_t accepted);
  // Another process at work: `change` runs just before the nth call of that kind does
  // anything, and may change the files the call finds.
  void before(HostCall call, int nth, std::function<void()> change);

  // What happened.
  bool exists(const std::string& path) const;
  std::string contents(const std::string& path) const;
  const std::string& standard_output() const { return standard_output_; }
  // The size of each write to standard output.
  const std::vector<std::size_t>& standard_output_writes() const { return standard_output_writes_; }
  const std::string& standard_error() const { return standard_error_; }
  const std::vector<std::string>& log() const { return log_; }
  int calls(HostCall call) const;
  // Handles open, and of them those that hold a file open for the rest of a run (hold_file).
  int open_handles() const { return static_cast<int>(handles_.size()) - held_handles(); }
  int held_handles() const;
  // Closes of a handle that was not open: a file closed twice.
  int bad_closes() const { return bad_closes_; }

  HostResult<HostHandle> open_file(const std::string& path, HostAccess access) override;
  // Counted and failed as an open_file; a symbolic link in the path's last place is refused.
  HostResult<HostHandle> open_entry(const std::string& path, HostAccess access) override;
  HostResult<HostHandle> create_file(const std::string& path, unsigned permissions) override;
  // Standard output, or the node /dev/keyboard, /dev/printer1, /dev/serial2 ... of the fake's
  // files, which a test adds with add_character_device.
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
  std::string_view refusal() override { return "a link of another user's"; }
  HostResult<> switch_to_raw_mode(HostHandle handle) override;

  HostResult<std::string> current_directory() override;
  HostResult<> find_entry(const std::string& path) override;
  // In the order the files were made (a link beside what it names), which is seldom byte
  // order, as on a real disk.
  HostResult<std::vector<std::string>> list_directory(const std::string& path) override;
  // Every directory may be written.
  bool may_write_directory(const std::string&) override { return true; }

  std::vector<std::string> arguments() override { return arguments_; }
  std::optional<std::string_view> environment_value(std::string_view name) override {
    for (std::string_view entry : environment_) {
      if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
        return entry.substr(name.size() + 1);
      }
    }
    return std::nullopt;
  }
  bool standard_output_is_terminal() override { return stdout_is_terminal_; }
  bool standard_input_is_terminal() override { return stdin_is_terminal_; }
  std::optional<HostFileInfo> standard_stream_file(StandardStream stream) override;
  void shut_standard_stream(StandardStream stream) override {
    stream_shut_[static_cast<int>(stream)] = true;
  }
  void write_standard_output(std::string_view bytes) override;
  // Writes what a standard output on disk was held, as the process's end would.
  StreamLoss release_standard_streams() override;
  // What release_standard_streams answers: standard output lost these bytes.
  void set_standard_output_loss(StreamLoss loss) { output_loss_ = loss; }
  void write_standard_error(std::string_view bytes) override {
    if (!stream_shut_[1]) standard_error_ += bytes;
  }

  TerminalSize terminal_size() override { return terminal_size_; }
  std::unique_ptr<TerminalCodes> terminal_codes() override;
  bool uses_utf8() override { return utf8_; }
  // ASCII, and whatever set_locale_character adds.
  std::vector<std::string> in_locale(std::span<const char32_t> characters) override;
  void take_terminal() override;
  void give_terminal_back() override;
  TerminalEvents terminal_events() override { return std::exchange(events_, {}); }
  // The answer is what find finds in the cursor answer set with set_terminal.
  std::string ask_terminal(std::string_view query, FindAnswer find, int timeout_ms) override;
  void set_terminal_restore(std::string_view bytes) override { terminal_restore_ = bytes; }
  // Asks for held output before each call that may wait, as the Linux host does.
  void hold_output(HeldOutput* output) override { held_ = output; }

  HostVersion version() override { return version_; }
  SupportFault support_fault() override { return support_fault_; }
  std::size_t data_area() override { return data_area_; }
  // Writes what a standard output on disk was held, then throws ProcessEnd.
  [[noreturn]] void end_process(int status) override;
  void switch_break_checking_off() override { note("break checking off"); }
  void restore_break_checking() override { note("break checking restored"); }
  void wait_for_key(int pause_ms) override;

  // The terminal.
  void set_terminal(TerminalSize size, std::string cursor_answer, bool utf8 = true);
  // The terminal's codes; ANSI ones unless set.
  void set_terminal_codes(std::function<std::unique_ptr<TerminalCodes>()> codes) {
    codes_ = std::move(codes);
  }
  const std::string& terminal_restore() const { return terminal_restore_; }
  const std::string& terminal_queries() const { return terminal_queries_; }
  int query_timeout_ms() const { return query_timeout_ms_; }
  void set_locale_character(char32_t character, std::string bytes) {
    locale_characters_[character] = std::move(bytes);
  }
  bool terminal_taken() const { return terminal_taken_; }
  // The run was stopped and has gone on, or the terminal now has `size`, as the signals would
  // tell the Linux host.
  void continue_run() { events_.continued = true; }
  void resize_terminal(TerminalSize size);
  // How many bytes standard output held each time the host was about to wait.
  const std::vector<std::size_t>& output_at_waits() const { return output_at_waits_; }

 public:
  struct Node {
    bool directory = false;
    bool character_device = false;
    bool terminal = false;
    bool standard_output = false;
    std::string data;
    std::uint64_t inode = 0;
    unsigned permissions = 0644;
  };

 private:
  struct OpenFile {
    std::shared_ptr<Node> node;
    HostAccess access;
    std::size_t position = 0;
    std::string path;
    bool held = false;
  };

  // Counts the call and returns the errno it must fail with, or 0.
  int injected(HostCall call);
  std::shared_ptr<Node> find(const std::string& path) const;
  // `path` as an absolute path without "." or ".." components.
  std::string absolute(const std::string& path) const;
  // The errno that looking up `path`'s directory gives, or 0 when it is a directory.
  int parent_error(const std::string& path) const;
  void add_node(const std::string& path, std::shared_ptr<Node> node);
  // open_file, and open_entry when `follow` is false.
  HostResult<HostHandle> open_node(const std::string& path, HostAccess access, bool follow);
  HostHandle new_handle(std::shared_ptr<Node> node, HostAccess access, const std::string& path);
  void note(std::string event) { log_.push_back(std::move(event)); }
  // Before a call that may wait.
  void write_out_held_output();

  std::map<std::string, std::shared_ptr<Node>> nodes_;
  std::map<std::string, SymbolicLink> links_;
  std::set<std::shared_ptr<Node>> locked_elsewhere_;
  // Standard output's and standard error's files on disk, and whether each is shut.
  std::shared_ptr<Node> stream_files_[2];
  bool stream_shut_[2] = {false, false};
  std::map<HostHandle, OpenFile> handles_;
  std::map<HostCall, int> counts_;
  std::map<std::pair<HostCall, int>, int> faults_;
  std::map<std::pair<HostCall, int>, std::function<void()>> changes_;
  std::map<int, std::size_t> short_writes_;
  std::vector<std::string> log_;
  std::string standard_output_;
  StreamLoss output_loss_;
  bool streams_released_ = false;
  std::string held_output_;
  std::vector<std::size_t> standard_output_writes_;
  std::string standard_error_;
  std::string current_directory_ = "/";
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  std::size_t read_limit_ = static_cast<std::size_t>(-1);
  HostHandle next_handle_ = 3;
  std::uint64_t next_inode_ = 1;
  bool stdin_is_terminal_ = false;
  bool stdout_is_terminal_ = false;
  TerminalSize terminal_size_;
  std::string cursor_answer_;
  std::string terminal_queries_;
  std::string terminal_restore_;
  bool utf8_ = true;
  std::map<char32_t, std::string> locale_characters_;
  std::function<std::unique_ptr<TerminalCodes>()> codes_;
  int query_timeout_ms_ = 0;
  bool terminal_taken_ = false;
  TerminalEvents events_;
  HeldOutput* held_ = nullptr;
  std::vector<std::size_t> output_at_waits_;
  std::set<HostHandle> raw_handles_;
  HostVersion version_{5, 0};
  SupportFault support_fault_ = SupportFault::none;
  std::size_t data_area_ = 65536;
  int keys_waited_for_ = 0;
  int bad_closes_ = 0;
};

}  // namespace velko
