#include "host/linux_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "host/retry.h"
#include "host/signal_state.h"

extern char** environ;

namespace velko {
namespace {

HostResult<HostHandle> handle_or_error(int fd) {
  if (fd < 0) return {-1, errno};
  return {fd, 0};
}

// A system call's answer that is only 0 or -1 with errno.
HostResult<> done_or_errno(int result) {
  if (result != 0) return {{}, errno};
  return {};
}

bool would_block(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

LinuxHost::LinuxHost(int argc, char** argv) : arguments_(argv + (argc > 0 ? 1 : 0), argv + argc) {
  signal_state::install();
}

void LinuxHost::hand_over() {
  if (!held_ || handing_over_) return;
  handing_over_ = true;
  held_->hand_over();
  handing_over_ = false;
}

template <class Call>
auto LinuxHost::waiting(Call call) {
  hand_over();
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
    hand_over();
  }
}

void LinuxHost::wait_until(int fd, short events) {
  pollfd ready{fd, events, 0};
  retry([&] { return ::poll(&ready, 1, -1); });
}

bool LinuxHost::may_wait(HostHandle handle) const {
  return handle >= 0 && static_cast<std::size_t>(handle) < streams_.size() && streams_[handle];
}

void LinuxHost::note_opened(HostHandle handle) {
  if (handle < 0) return;
  bool known = ::fstat(handle, &last_opened_) == 0;
  opened_handle_ = known ? handle : -1;
  bool stream = !known || !S_ISREG(last_opened_.st_mode);
  if (static_cast<std::size_t>(handle) >= streams_.size()) streams_.resize(handle + 1);
  streams_[handle] = stream;
}

bool LinuxHost::hands_over_before_opening(const std::string& path, bool creating) {
  if (!standard_output_file()) return true;
  if (creating) return false;  // a file that is not there yet is no FIFO to wait for
  struct stat st;
  return retry([&] { return ::stat(path.c_str(), &st); }) == 0 && !S_ISREG(st.st_mode) &&
         !S_ISDIR(st.st_mode);
}

// Opening may wait: a FIFO opens only once it has a writer. A file on disk never waits, and
// while standard output is one, held output stays held until the run has seen that the file
// opened is not standard output.
HostResult<HostHandle> LinuxHost::open_with(const std::string& path, int flags) {
  auto call = [&] { return ::open(path.c_str(), flags, 0666); };
  bool creating = (flags & O_CREAT) != 0;
  HostResult<HostHandle> opened =
      handle_or_error(hands_over_before_opening(path, creating) ? waiting(call) : retry(call));
  note_opened(opened.value);
  return opened;
}

HostResult<HostHandle> LinuxHost::open_file(const std::string& path, HostAccess access) {
  return open_with(path, (access == HostAccess::read ? O_RDONLY : O_WRONLY) | O_CLOEXEC | O_NOCTTY);
}

HostResult<HostHandle> LinuxHost::open_entry(const std::string& path, HostAccess access) {
  return open_with(
      path, (access == HostAccess::read ? O_RDONLY : O_WRONLY) | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
}

HostResult<HostHandle> LinuxHost::create_file(const std::string& path) {
  return open_with(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY);
}
HostResult<HostHandle> LinuxHost::open_device(HostDevice device, int unit, HostAccess access) {
  switch (device) {
    case HostDevice::keyboard:
      return open_file("/dev/tty", access);
    case HostDevice::standard_output: {
      // A handle of its own, so that closing it leaves standard output open.
      HostResult<HostHandle> copy = handle_or_error(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
      note_opened(copy.value);
      return copy;
    }
    case HostDevice::printer:
      return open_file("/dev/lp" + std::to_string(unit - 1), access);
    case HostDevice::serial_port:
      return open_file("/dev/ttyS" + std::to_string(unit - 1), access);
  }
  return {-1, ENODEV};
}

HostResult<std::size_t> LinuxHost::read_file(HostHandle handle, char* into, std::size_t size) {
  if (!may_wait(handle)) {
    ssize_t n = retry([&] { return ::read(handle, into, size); });
    if (n < 0) return {0, errno};
    return {static_cast<std::size_t>(n), 0};
  }
  for (;;) {
    ssize_t n = waiting([&] { return ::read(handle, into, size); });
    if (n >= 0) return {static_cast<std::size_t>(n), 0};
    if (!would_block(errno)) return {0, errno};
    wait_until(handle, POLLIN);
  }
}

HostResult<std::size_t> LinuxHost::write_file(HostHandle handle, const char* bytes,
                                              std::size_t size) {
  bool stream = may_wait(handle);
  if (stream) hand_over();
  HostResult<std::size_t> result;
  while (result.value < size) {
    ssize_t n = ::write(handle, bytes + result.value, size - result.value);
    if (n < 0 && errno == EINTR) {
      if (stream) hand_over();
      continue;
    }
    // A non-blocking handle that is full takes the rest once it has room again.
    if (n < 0 && would_block(errno)) {
      wait_until(handle, POLLOUT);
      continue;
    }
    if (n < 0) {
      result.error = errno;
      break;
    }
    if (n == 0) break;  // a device that takes nothing more: a short write
    result.value += static_cast<std::size_t>(n);
  }
  return result;
}

HostResult<> LinuxHost::truncate_file(HostHandle handle) {
  return done_or_errno(retry([&] { return ::ftruncate(handle, 0); }));
}

HostResult<> LinuxHost::close_file(HostHandle handle) {
  if (auto raw = raw_terminals_.find(handle); raw != raw_terminals_.end()) {
    ::tcsetattr(handle, TCSANOW, &raw->second);
    signal_state::raw_terminal_closed(handle);
    raw_terminals_.erase(raw);
  }
  if (may_wait(handle)) streams_[handle] = false;
  if (handle == opened_handle_) opened_handle_ = -1;
  // Linux gives the descriptor up even when close is interrupted, so EINTR is not an error
  // here and must not be retried: the number may already belong to another file.
  if (::close(handle) == 0 || errno == EINTR) return {};
  return {{}, errno};
}

HostResult<HostFileInfo> LinuxHost::file_info(HostHandle handle) {
  // What a file is does not change while it is open: the look taken at its open will do.
  struct stat st = last_opened_;
  if (handle != opened_handle_ && ::fstat(handle, &st) != 0) return {{}, errno};
  HostFileInfo info;
  info.is_directory = S_ISDIR(st.st_mode);
  info.is_character_device = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  info.is_terminal = S_ISCHR(st.st_mode) && ::isatty(handle) == 1;
  info.device = st.st_dev;
  info.inode = st.st_ino;
  return {info, 0};
}

HostResult<> LinuxHost::lock_file(HostHandle handle) {
  return done_or_errno(retry([&] { return ::flock(handle, LOCK_EX | LOCK_NB); }));
}

HostResult<> LinuxHost::switch_to_raw_mode(HostHandle handle) {
  termios saved{};
  if (::tcgetattr(handle, &saved) != 0) return {{}, errno};
  termios raw = saved;
  ::cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  signal_state::raw_terminal_opened(handle, saved);
  if (retry([&] { return ::tcsetattr(handle, TCSANOW, &raw); }) != 0) {
    int error = errno;
    signal_state::raw_terminal_closed(handle);
    return {{}, error};
  }
  raw_terminals_[handle] = saved;
  return {};
}

HostResult<std::string> LinuxHost::current_directory() {
  char usual[256];  // most paths fit, without a page more of stack
  if (::getcwd(usual, sizeof usual)) return {usual, 0};
  std::string path(PATH_MAX, '\0');
  while (errno == ERANGE) {
    if (::getcwd(path.data(), path.size())) {
      path.resize(std::char_traits<char>::length(path.c_str()));
      return {std::move(path), 0};
    }
    path.resize(path.size() * 2);
  }
  return {"", errno};  // removed (ENOENT), or not to be searched
}

HostResult<> LinuxHost::find_entry(const std::string& path) {
  struct stat st;
  return done_or_errno(retry([&] { return ::lstat(path.c_str(), &st); }));
}

HostResult<std::vector<std::string>> LinuxHost::list_directory(const std::string& path) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.empty() ? "/" : path.c_str()), ::closedir);
  if (!dir) return {{}, errno};
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return {std::move(names), 0};
}

HostResult<HostLinkInfo> LinuxHost::link_info(const std::string& path) {
  struct stat link;
  if (retry([&] { return ::lstat(path.c_str(), &link); }) != 0) return {{}, errno};
  HostLinkInfo info;
  info.is_link = S_ISLNK(link.st_mode);
  if (!info.is_link) return {info, 0};
  info.owned_by_user = link.st_uid == ::geteuid();
  std::size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  struct stat dir;
  if (retry([&] { return ::stat(directory.c_str(), &dir); }) != 0) return {{}, errno};
  info.directory_shared = (dir.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  return {info, 0};
}

std::vector<std::string> LinuxHost::arguments() {
  return arguments_;
}

std::optional<std::string_view> LinuxHost::environment_value(std::string_view name) {
  // Each entry is compared only as far as it matches: measuring every entry of a long
  // environment would cost more than the rest of a short run's start.
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* at = *entry;
    std::size_t i = 0;
    while (i < name.size() && at[i] == name[i])
      ++i;
    if (i == name.size() && at[i] == '=') return std::string_view(at + i + 1);
  }
  return std::nullopt;
}

bool LinuxHost::standard_output_is_terminal() {
  // What standard output is does not change while the run goes on.
  if (!output_is_terminal_) output_is_terminal_ = ::isatty(STDOUT_FILENO) == 1;
  return *output_is_terminal_;
}

bool LinuxHost::standard_input_is_terminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

std::optional<HostFileInfo> LinuxHost::standard_output_file() {
  if (!output_file_) {
    struct stat st;
    output_file_.emplace();
    if (::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
      HostFileInfo info;
      info.device = st.st_dev;
      info.inode = st.st_ino;
      *output_file_ = info;
    }
  }
  return *output_file_;
}

void LinuxHost::write_standard_output(std::string_view bytes) {
  if (output_shut_) return;
  write_file(STDOUT_FILENO, bytes.data(), bytes.size());
}

void LinuxHost::write_standard_error(std::string_view bytes) {
  write_file(STDERR_FILENO, bytes.data(), bytes.size());
}

// Straight out: unwinding the run's frames would only give back memory, and the first
// exception of a process costs as much as a small log's whole split.
void LinuxHost::end_process(int status) {
  std::exit(status);
}

void LinuxHost::switch_break_checking_off() {
  signal_state::ignore_break_signals();
}

// A process's signal dispositions end with it, and the ending exits right after this: putting
// them back would change nothing anyone could see.
void LinuxHost::restore_break_checking() {
}

}  // namespace velko
