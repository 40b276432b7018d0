/*
 * Runs a child on the slave side of a pseudo-terminal while the test works the master side. Both
 * ways to start fork and then let begin_child attach the terminal. Output is taken in by read_for
 * alone, and the waiting methods call it again and again, so that a child that writes much does
 * not block on a full terminal meanwhile. The free functions at the end set up a system call
 * filter, compare terminal settings and decode a report found in the output.
 */
#include "support/pty.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stddef.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace velko::test_support {
namespace {

using Clock = std::chrono::steady_clock;

long milliseconds_since(Clock::time_point start) {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

}  // namespace

Pty::Pty(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

Pty::~Pty() {
  // wait() sets pid_ to -1 once it has collected the child, so that one is not signalled here.
  // SIGKILL ends even a stopped child, so the waitpid returns.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  ::close(slave_);
}

// setsid has to come before TIOCSCTTY, since only a session leader can acquire a controlling
// terminal. The copies dup2 makes do not inherit close-on-exec, so they outlive the execve.
void Pty::begin_child() {
  ::close(master_);  // the test's alone, so that the terminal hangs up when the test closes it
  ::setsid();
  ::ioctl(slave_, TIOCSCTTY, 0);
  ::dup2(slave_, STDIN_FILENO);
  ::dup2(slave_, STDOUT_FILENO);
  ::dup2(slave_, STDERR_FILENO);
}

void Pty::start(const std::function<int()>& body) {
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The child leaves through _exit, so that exit handlers and unflushed stdio buffers copied by
  // the fork do not run or get written a second time.
  if (pid_ == 0) {
    begin_child();
    ::_exit(body());
  }
}

void Pty::start_program(const std::vector<std::string>& argv,
                        const std::vector<std::string>& environment, const std::string& directory) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> args = argv;
  // These point into the strings of `args`, which must not change until the execve; the null
  // pointer marks the end of the array.
  std::vector<char*> arg_pointers;
  for (std::string& arg : args)
    arg_pointers.push_back(arg.data());
  arg_pointers.push_back(nullptr);
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view e = *entry;
    // The name keeps its "=": "HOME=" is overridden by an own entry "HOME=/w" but not by
    // "HOMEDIR=/w".
    std::string_view name = e.substr(0, e.find('=') + 1);
    bool replaced = name == "NO87=";
    for (const std::string& own : environment)
      replaced = replaced || own.rfind(name, 0) == 0;
    if (!replaced) entries.emplace_back(e);
  }
  entries.insert(entries.end(), environment.begin(), environment.end());
  std::vector<char*> env_pointers;
  for (std::string& entry : entries)
    env_pointers.push_back(entry.data());
  env_pointers.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    begin_child();
    // Exit status 126 tells of a directory that could not be entered, 127 of a program that could
    // not be executed.
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::execve(arg_pointers[0], arg_pointers.data(), env_pointers.data());
    ::_exit(127);
  }
}

void Pty::read_for(int timeout_ms) {
  auto start = Clock::now();
  // Each chunk leaves less time for the next poll, so steady output cannot stretch the wait much.
  // A timeout of 0 still polls once.
  for (long waited = 0; waited <= timeout_ms; waited = milliseconds_since(start)) {
    pollfd ready{master_, POLLIN, 0};
    int left = static_cast<int>(timeout_ms - waited);
    if (::poll(&ready, 1, left) <= 0) return;
    char chunk[4096];
    ssize_t n = ::read(master_, chunk, sizeof chunk);
    if (n <= 0) return;
    output_.append(chunk, static_cast<std::size_t>(n));
  }
}

bool Pty::wait_for(std::string_view text, int timeout_ms) {
  auto start = Clock::now();
  // The search covers all output so far, so text that was read earlier counts at once. read_for
  // uses up its time even when the text has come, hence the slices of at most 50 ms.
  while (output_.find(text) == std::string::npos) {
    long waited = milliseconds_since(start);
    if (waited >= timeout_ms) return false;
    read_for(std::min<long>(50, timeout_ms - waited));
  }
  return true;
}

void Pty::type(std::string_view bytes) {
  while (!bytes.empty()) {
    // A write may take only part of the bytes; the rest goes in the next round.
    ssize_t n = ::write(master_, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void Pty::hang_up() {
  ::close(master_);
  // Keeps the destructor from closing a descriptor number that may belong to another file by then.
  master_ = -1;
}

int Pty::wait(int timeout_ms) {
  auto start = Clock::now();
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      pid_ = -1;
      // What the child wrote just before it ended may still wait in the terminal.
      read_for(50);
      // An exit with 3 gives 3, an end by SIGKILL gives -9.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    if (milliseconds_since(start) >= timeout_ms) return 1000;
    read_for(20);
  }
}

bool Pty::wait_until_stopped(int timeout_ms) {
  auto start = Clock::now();
  while (milliseconds_since(start) < timeout_ms) {
    int status = 0;
    // Without WUNTRACED, waitpid would not report a stopped child.
    if (::waitpid(pid_, &status, WNOHANG | WUNTRACED) == pid_ && WIFSTOPPED(status)) return true;
    read_for(20);
  }
  return false;
}

// The jump numbers in the filter count instructions to skip: a call other than ioctl skips 3 and a
// request other than TIOCSTI skips 1, both landing on the final ALLOW.
std::string refuse_key_injection() {
  // ioctl(fd, TIOCSTI, ...) fails with EIO; every other call goes through.
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ioctl, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TIOCSTI, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  // The kernel takes a filter from an unprivileged process only after this step.
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    return std::string("no_new_privs refused: ") + std::strerror(errno);
  }
  if (::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    return std::string("no seccomp filter here: ") + std::strerror(errno);
  }
  return "";
}

termios settings_of(int fd) {
  termios t{};
  ::tcgetattr(fd, &t);
  return t;
}

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string left_over(const Pty& pty) {
  const std::string& out = pty.output();
  std::size_t from = out.find("@@left");
  std::size_t to = out.find("@@end");
  if (from == std::string::npos || to == std::string::npos) return "(not reported)";
  std::string hex = out.substr(from + 6, to - from - 6);
  std::string bytes;
  // od separates the bytes by blanks and breaks long output into lines, so both are skipped: " 61
  // 0d" gives "a" and a carriage return.
  for (std::size_t at = 0; (at = hex.find_first_not_of(" \r\n", at)) != std::string::npos;
       at += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
  }
  return bytes;
}

}  // namespace velko::test_support
