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

}  // namespace

TerminalTurn::Outcome TerminalTurn::wait_for_turn(int fd, int wait_ms) {
  give_up();
  int node = open_node(fd);
  if (node < 0) return Outcome::no_lock;
  for (int waited = 0;; waited += kRetryMs) {
    if (::flock(node, LOCK_EX | LOCK_NB) == 0) {
      lock_ = node;
      return Outcome::held;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    if (waited >= wait_ms) {
      ::close(node);
      return Outcome::taken_by_another;
    }
    timespec pause{0, kRetryMs * 1000000L};
    ::nanosleep(&pause, nullptr);
  }
  ::close(node);
  return Outcome::no_lock;
}

void TerminalTurn::give_up() {
  if (lock_ >= 0) ::close(lock_);
  lock_ = -1;
}

}  // namespace velko
