#include "host/signal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velko::signal_restore {
namespace {

// Long enough for reset-attributes, a scroll region, line wrap and the cursor on any terminal.
constexpr std::size_t kMaxBytes = 256;

struct State {
  char bytes[kMaxBytes];
  volatile sig_atomic_t length = 0;
  termios saved{};
  volatile sig_atomic_t settings_fd = -1;
};

State state;

void on_fatal_signal(int signal_number) {
  int saved_errno = errno;
  if (state.length > 0) {
    ssize_t ignored = ::write(STDOUT_FILENO, state.bytes, static_cast<std::size_t>(state.length));
    (void)ignored;
  }
  if (state.settings_fd >= 0) ::tcsetattr(state.settings_fd, TCSANOW, &state.saved);
  ::signal(signal_number, SIG_DFL);
  errno = saved_errno;
  ::raise(signal_number);
}

}  // namespace

void install() {
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

void set_bytes(std::string_view bytes) {
  // The length goes last, so that a handler never writes a half-copied string.
  state.length = 0;
  std::size_t length = std::min(bytes.size(), kMaxBytes);
  std::memcpy(state.bytes, bytes.data(), length);
  state.length = static_cast<sig_atomic_t>(length);
}

void settings_changed(int fd, const termios& saved) {
  state.settings_fd = -1;
  state.saved = saved;
  state.settings_fd = fd;
}

void settings_restored() {
  state.settings_fd = -1;
}

}  // namespace velko::signal_restore
