#include "host/terminal_turn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "host/retry.h"

namespace velko {
namespace {

constexpr int kRetryMs = 10;

// A descriptor of its own on the terminal's device node, or -1. The node must be the very
// device of `fd`: a name is looked up, and the lock is only worth taking on the terminal itself.
int open_node(int fd) {
  char name[128];
  if (::ttyname_r(fd, name, sizeof name) != 0) return -1;
  struct stat terminal {};
  if (::fstat(fd, &terminal) != 0 || !S_ISCHR(terminal.st_mode)) return -1;
  // Never waits (for a line's carrier) and never makes the node the controlling terminal.
  int node = retry([&] { return ::open(name, O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); });
  if (node < 0) return -1;
  struct stat opened {};
  if (::fstat(node, &opened) != 0 || !S_ISCHR(opened.st_mode) ||
      opened.st_rdev != terminal.st_rdev) {
    ::close(node);
    return -1;
  }
  return node;
}

// Locks `node`, trying for at most `wait_ms`: 0 once locked, else the errno of the last try.
int lock_within(int node, int wait_ms) {
  for (int waited = 0;; waited += kRetryMs) {
    if (::flock(node, LOCK_EX | LOCK_NB) == 0) return 0;
    if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= wait_ms) return errno;
    timespec pause{0, kRetryMs * 1000000L};
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace

TerminalTurn::Outcome TerminalTurn::wait_for_turn(int fd, int wait_ms) {
  give_up();
  int node = open_node(fd);
  if (node < 0) return Outcome::no_lock;
  int error = lock_within(node, wait_ms);
  if (error == 0) {
    lock_ = node;
    return Outcome::held;
  }
  ::close(node);
  return error == EWOULDBLOCK ? Outcome::taken_by_another : Outcome::no_lock;
}

void TerminalTurn::take_again(int wait_ms) {
  if (lock_ >= 0) lock_within(lock_, wait_ms);
}

void TerminalTurn::give_up() {
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
}

}  // namespace velko
