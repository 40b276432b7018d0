#include "host/linux_host.h"

#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstring>
#include <memory>

#include <csetjmp>

#include "host/ansi_codes.h"
#include "host/signal_restore.h"
#include "host/terminfo_codes.h"

extern char** environ;

namespace velko {
namespace {

// Runs a system call again for as long as a signal interrupts it.
template <class Call>
auto retry(Call call) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

HostResult<HostHandle> handle_or_error(int fd) {
  if (fd < 0) return {-1, errno};
  return {fd, 0};
}

}  // namespace

LinuxHost::LinuxHost(int argc, char** argv) : arguments_(argv + (argc > 0 ? 1 : 0), argv + argc) {
  // Printing to a closed pipe must lose printed bytes, never a file's: a write to the pipe
  // fails with EPIPE instead of killing the run.
  ::signal(SIGPIPE, SIG_IGN);
  signal_restore::install();
}

HostResult<HostHandle> LinuxHost::open_file(const std::string& path, HostAccess access) {
  int flags = (access == HostAccess::read ? O_RDONLY : O_WRONLY) | O_CLOEXEC | O_NOCTTY;
  return handle_or_error(retry([&] { return ::open(path.c_str(), flags); }));
}

HostResult<HostHandle> LinuxHost::create_file(const std::string& path) {
  int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY;
  return handle_or_error(retry([&] { return ::open(path.c_str(), flags, 0666); }));
}

HostResult<HostHandle> LinuxHost::open_device(HostDevice device, int unit, HostAccess access) {
  switch (device) {
    case HostDevice::keyboard:
      return open_file("/dev/tty", access);
    case HostDevice::standard_output:
      // A handle of its own, so that closing it leaves standard output open.
      return handle_or_error(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
    case HostDevice::printer:
      return open_file("/dev/lp" + std::to_string(unit - 1), access);
    case HostDevice::serial_port:
      return open_file("/dev/ttyS" + std::to_string(unit - 1), access);
  }
  return {-1, ENODEV};
}

HostResult<std::size_t> LinuxHost::read_file(HostHandle handle, char* into, std::size_t size) {
  ssize_t n = retry([&] { return ::read(handle, into, size); });
  if (n < 0) return {0, errno};
  return {static_cast<std::size_t>(n), 0};
}

HostWrite LinuxHost::write_file(HostHandle handle, const char* bytes, std::size_t size) {
  HostWrite result;
  while (result.written < size) {
    ssize_t n =
        retry([&] { return ::write(handle, bytes + result.written, size - result.written); });
    if (n < 0) {
      result.error = errno;
      break;
    }
    if (n == 0) break;  // a device that takes nothing more: a short write
    result.written += static_cast<std::size_t>(n);
  }
  return result;
}

int LinuxHost::truncate_file(HostHandle handle) {
  return retry([&] { return ::ftruncate(handle, 0); }) == 0 ? 0 : errno;
}

int LinuxHost::close_file(HostHandle handle) {
  // Linux gives the descriptor up even when close is interrupted, so EINTR is not an error
  // here and must not be retried: the number may already belong to another file.
  if (::close(handle) == 0 || errno == EINTR) return 0;
  return errno;
}

HostResult<HostFileInfo> LinuxHost::file_info(HostHandle handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return {{}, errno};
  HostFileInfo info;
  info.is_directory = S_ISDIR(st.st_mode);
  info.is_character_device = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
  info.device = st.st_dev;
  info.inode = st.st_ino;
  return {info, 0};
}

std::string LinuxHost::current_directory() {
  std::string path(PATH_MAX, '\0');
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return "/";  // the directory is gone: only the root is certain
    path.resize(path.size() * 2);
  }
  path.resize(std::char_traits<char>::length(path.c_str()));
  return path;
}

int LinuxHost::find_entry(const std::string& path) {
  struct stat st;
  return retry([&] { return ::lstat(path.c_str(), &st); }) == 0 ? 0 : errno;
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

std::vector<std::string> LinuxHost::arguments() {
  return arguments_;
}

std::vector<std::string> LinuxHost::environment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry)
    entries.emplace_back(*entry);
  return entries;
}

bool LinuxHost::standard_output_is_terminal() {
  return ::isatty(STDOUT_FILENO) == 1;
}

bool LinuxHost::standard_input_is_terminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

void LinuxHost::write_standard_output(std::string_view bytes) {
  write_file(STDOUT_FILENO, bytes.data(), bytes.size());
}

void LinuxHost::write_standard_error(std::string_view bytes) {
  write_file(STDERR_FILENO, bytes.data(), bytes.size());
}

TerminalSize LinuxHost::terminal_size() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_col, size.ws_row};
}

std::unique_ptr<TerminalCodes> LinuxHost::terminal_codes() {
  if (auto codes = terminfo_codes(STDOUT_FILENO)) return codes;
  return std::make_unique<AnsiCodes>();
}

bool LinuxHost::uses_utf8() {
  // Reads the locale the user chose without leaving it set: the run-time's own byte rules
  // never depend on the C library's locale.
  std::string previous = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "");
  bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, previous.c_str());
  return utf8;
}

std::string LinuxHost::ask_terminal(std::string_view query, char terminator, int timeout_ms) {
  int fd = retry([] { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0) return {};
  std::string answer;
  termios saved{};
  if (::tcgetattr(fd, &saved) == 0) {
    termios quiet = saved;
    quiet.c_lflag &= ~(ICANON | ECHO);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    signal_restore::settings_changed(fd, saved);
    ::tcsetattr(fd, TCSANOW, &quiet);
    write_file(fd, query.data(), query.size());
    timespec start{};
    ::clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
      timespec now{};
      ::clock_gettime(CLOCK_MONOTONIC, &now);
      long waited = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
      pollfd ready{fd, POLLIN, 0};
      if (waited >= timeout_ms || ::poll(&ready, 1, static_cast<int>(timeout_ms - waited)) <= 0) {
        break;
      }
      char c;
      if (::read(fd, &c, 1) != 1) break;
      answer += c;
      if (c == terminator) break;
    }
    ::tcsetattr(fd, TCSANOW, &saved);
    signal_restore::settings_restored();
  }
  ::close(fd);
  return answer;
}

void LinuxHost::set_terminal_restore(std::string_view bytes) {
  signal_restore::set_bytes(bytes);
}

void LinuxHost::switch_break_checking_off() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGINT, &ignore, &saved_interrupt_);
  ::sigaction(SIGQUIT, &ignore, &saved_quit_);
}

void LinuxHost::restore_break_checking() {
  ::sigaction(SIGINT, &saved_interrupt_, nullptr);
  ::sigaction(SIGQUIT, &saved_quit_, nullptr);
}

namespace {

// Where a division fault goes: back into run_with_division_trap. A handler can reach
// nothing but a global.
sigjmp_buf* division_trap = nullptr;

void on_division_fault(int) {
  if (division_trap) siglongjmp(*division_trap, 1);
  ::signal(SIGFPE, SIG_DFL);
  ::raise(SIGFPE);
}

}  // namespace

void LinuxHost::run_with_division_trap(const std::function<void()>& body,
                                       const std::function<void()>& on_fault) {
  struct sigaction trap {
  }, saved{};
  trap.sa_handler = on_division_fault;
  sigemptyset(&trap.sa_mask);
  ::sigaction(SIGFPE, &trap, &saved);
  struct Restore {
    sigjmp_buf* outer;
    struct sigaction saved;
    ~Restore() {
      division_trap = outer;
      ::sigaction(SIGFPE, &saved, nullptr);
    }
  } restore{division_trap, saved};
  sigjmp_buf jump;
  if (sigsetjmp(jump, 1) != 0) {
    division_trap = restore.outer;
    on_fault();
    return;
  }
  division_trap = &jump;
  body();
}

void LinuxHost::wait_for_key(int pause_ms) {
  termios saved{};
  bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    // No echo, no line editing, and the interrupt key is a key like any other.
    termios raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO | ISIG);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    signal_restore::settings_changed(STDIN_FILENO, saved);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  timespec pause{pause_ms / 1000, (pause_ms % 1000) * 1000000L};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  char key;
  retry([&] { return ::read(STDIN_FILENO, &key, 1); });
  if (terminal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    signal_restore::settings_restored();
  }
}

}  // namespace velko
