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
#include <memory>

#include "host/retry.h"
#include "host/signal_state.h"
#include "host/stat_info.h"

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

// What open_output_with_care answers for an entry that changed between its look and its open.
constexpr int kLookAgain = -2;

bool would_block(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

LinuxHost::LinuxHost(int argc, char** argv) : arguments_(argv + (argc > 0 ? 1 : 0), argv + argc) {
  signal_state::install();
}

void LinuxHost::write_out_held_output() {
  if (!held_ || writing_out_held_) return;
  writing_out_held_ = true;
  held_->write_out();
  writing_out_held_ = false;
}

template <class Call>
auto LinuxHost::waiting(Call call) {
  write_out_held_output();
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
    write_out_held_output();
  }
}

void LinuxHost::wait_until(int fd, short events) {
  pollfd ready{fd, events, 0};
  retry([&] { return ::poll(&ready, 1, -1); });
}

bool LinuxHost::may_wait(HostHandle handle) const {
  return handle >= 0 && static_cast<std::size_t>(handle) < streams_.size() && streams_[handle];
}

HostResult<HostHandle> LinuxHost::note_opened(HostResult<HostHandle> opened) {
  HostHandle handle = opened.value;
  if (handle < 0) return opened;
  bool known = ::fstat(handle, &last_opened_) == 0;
  opened_handle_ = known ? handle : -1;
  bool stream = !known || !S_ISREG(last_opened_.st_mode);
  if (static_cast<std::size_t>(handle) >= streams_.size()) streams_.resize(handle + 1);
  streams_[handle] = stream;
  return opened;
}

HostResult<HostHandle> LinuxHost::open_path(const std::string& path, int flags, bool follow,
                                            unsigned permissions) {
  flags |= O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  bool writing = (flags & O_ACCMODE) != O_RDONLY && (flags & O_CREAT) == 0;
  PathWalk walk(path, walk_start_);
  for (;;) {
    int error = walk.to_last();
    if (error == 0) {
      // Opening may wait: a FIFO opens only once it has a writer.
      int fd =
          writing && walk.directory_shared() ? open_output_with_care(walk, flags) : waiting([&] {
            return ::openat(walk.directory(), walk.last(), flags, permissions);
          });
      if (fd >= 0) return {fd, 0};
      if (fd == kLookAgain) continue;
      error = errno;
      if (error == ELOOP && follow) {
        error = walk.follow_last();
        if (error == 0) continue;
      }
    }
    return {-1, walk_error(walk, error)};
  }
}

int LinuxHost::walk_error(const PathWalk& walk, int error) {
  if (error == kUntrustedEntry) refusal_ = walk.refusal();
  return error;
}

int LinuxHost::open_output_with_care(PathWalk& walk, int flags) {
  struct stat looked;
  if (int error = walk.look_at_last(looked)) {
    errno = error;
    return -1;
  }
  if (S_ISLNK(looked.st_mode)) {
    errno = ELOOP;
    return -1;
  }
  if (int refused = walk.judge_output(looked)) {
    errno = refused;
    return -1;
  }
  // What was looked at is a file of the run's user or root; should it be swapped for a FIFO
  // before the open, the open must not wait for a reader.
  int fd = retry([&] { return ::openat(walk.directory(), walk.last(), flags | O_NONBLOCK); });
  if (fd < 0) return -1;
  struct stat opened;
  if (::fstat(fd, &opened) != 0 || opened.st_dev != looked.st_dev ||
      opened.st_ino != looked.st_ino) {
    ::close(fd);
    // Swapped since it was looked at: looked at again, as often as a path may hold links.
    if (int error = walk.try_again()) {
      errno = error;
      return -1;
    }
    return kLookAgain;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

HostResult<HostHandle> LinuxHost::open_file(const std::string& path, HostAccess access) {
  return note_opened(open_path(path, access == HostAccess::read ? O_RDONLY : O_WRONLY, true));
}

HostResult<HostHandle> LinuxHost::open_entry(const std::string& path, HostAccess access) {
  return note_opened(open_path(path, access == HostAccess::read ? O_RDONLY : O_WRONLY, false));
}

HostResult<HostHandle> LinuxHost::create_file(const std::string& path, unsigned permissions) {
  return note_opened(open_path(path, O_WRONLY | O_CREAT | O_EXCL, false, permissions & 0666));
}

HostResult<HostHandle> LinuxHost::open_device(HostDevice device, int unit, HostAccess access) {
  switch (device) {
    case HostDevice::keyboard:
      return open_file("/dev/tty", access);
    case HostDevice::standard_output:
      // A handle of its own, so that closing it leaves standard output open.
      return note_opened(handle_or_error(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)));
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
  if (stream) write_out_held_output();
  HostResult<std::size_t> result;
  while (result.value < size) {
    ssize_t n = ::write(handle, bytes + result.value, size - result.value);
    if (n < 0 && errno == EINTR) {
      if (stream) write_out_held_output();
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
  HostFileInfo info = info_of(st);
  info.is_terminal = S_ISCHR(st.st_mode) && ::isatty(handle) == 1;
  return {info, 0};
}

// A lock of the open file description: it needs the file open for writing, so a user who may
// only read the file cannot take it. A reader may still hold a read lock that keeps it out;
// that is no other run, and the file is written unlocked rather than refused.
HostResult<> LinuxHost::lock_file(HostHandle handle) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (retry([&] { return ::fcntl(handle, F_OFD_SETLK, &whole); }) == 0) return {};
  if (errno != EAGAIN && errno != EACCES) return {{}, errno};
  struct flock holder = whole;
  if (retry([&] { return ::fcntl(handle, F_OFD_GETLK, &holder); }) != 0) return {{}, errno};
  if (holder.l_type == F_WRLCK) return {{}, EWOULDBLOCK};
  return {{}, ENOLCK};
}

HostResult<HostHandle> LinuxHost::hold_file(HostHandle handle) {
  return handle_or_error(::fcntl(handle, F_DUPFD_CLOEXEC, 0));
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
  PathWalk walk(path, walk_start_);
  if (int error = walk.to_last()) return {{}, walk_error(walk, error)};
  struct stat st;
  return {{}, walk.look_at_last(st)};
}

// By the effective ids, as a create would be judged.
bool LinuxHost::may_write_directory(const std::string& path) {
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

HostResult<std::vector<std::string>> LinuxHost::list_directory(const std::string& path) {
  HostResult<HostHandle> opened =
      open_path(path.empty() ? "." : path, O_RDONLY | O_DIRECTORY, true);
  if (!opened.ok()) return {{}, opened.error};
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(opened.value), ::closedir);
  if (!dir) {
    int error = errno;
    ::close(opened.value);
    return {{}, error};
  }
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return {std::move(names), 0};
}

HostResult<HostFileInfo> LinuxHost::file_at(const std::string& path) {
  PathWalk walk(path, walk_start_);
  for (;;) {
    if (int error = walk.to_last()) return {{}, walk_error(walk, error)};
    // A look at the entry answers for all but a link, which is opened itself to be followed.
    struct stat st;
    if (int error = walk.look_at_last(st)) return {{}, error};
    if (!S_ISLNK(st.st_mode)) return {info_of(st), 0};
    if (int error = walk.follow_last()) return {{}, walk_error(walk, error)};
  }
}

}  // namespace velko
