#include "host/signal_state.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace velko::signal_state {
namespace {

// Long enough for reset-attributes, a scroll region, line wrap and the cursor on any terminal.
constexpr std::size_t kMaxBytes = 256;
constexpr int kRawSlots = 8;
// How long a handler waits for a terminal that takes no more output (a non-blocking standard
// output that is full) before it gives the rest of the restore up.
constexpr int kDrainWaitMs = 1000;

// A fault cannot happen in the run's code (a divide is checked before it is made); should one
// happen all the same, the handler dies of it before the faulting instruction runs again.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM,
                                  SIGPROF, SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL};
constexpr int kBreakSignals[] = {SIGINT, SIGQUIT};
constexpr int kTerminalSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};

struct Settings {
  volatile sig_atomic_t fd = -1;
  termios saved{};
};

struct State {
  // Two buffers, so that the one a handler may write is never the one being filled.
  char bytes[2][kMaxBytes];
  volatile sig_atomic_t length[2] = {0, 0};
  volatile sig_atomic_t current = 0;
  Settings taken;
  Settings changed;
  Settings raw[kRawSlots];
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t resized = 0;
  bool installed = false;
  struct sigaction found[NSIG];  // each handled signal's disposition before the run's
  struct sigaction suspend;      // the run's own for SIGTSTP
};

State state;

// Makes what the run's flow stored before it visible to a handler that sees what it stores
// after (a handler runs on the same thread: only the compiler can reorder).
void publish() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void write_all(const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(STDOUT_FILENO, bytes, size);
    if (n > 0) {
      bytes += n;
      size -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    pollfd ready{STDOUT_FILENO, POLLOUT, 0};
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && ::poll(&ready, 1, kDrainWaitMs) > 0) {
      continue;
    }
    return;
  }
}

void put_back(const Settings& settings) {
  int fd = settings.fd;
  publish();
  if (fd >= 0) ::tcsetattr(fd, TCSANOW, &settings.saved);
}

// The display's restore bytes, then the run's terminal's own settings.
void give_terminal_back_now() {
  int fd = state.taken.fd;
  // Output that Ctrl-S has stopped would hold the restore bytes back for good.
  if (fd >= 0) ::tcflow(fd, TCOON);
  int current = state.current;
  publish();
  write_all(state.bytes[current], static_cast<std::size_t>(state.length[current]));
  put_back(state.taken);
}

void unblock(int signal_number) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void on_ending_signal(int signal_number) {
  int saved_errno = errno;
  for (const Settings& raw : state.raw)
    put_back(raw);
  put_back(state.changed);
  give_terminal_back_now();
  ::sigaction(signal_number, &state.found[signal_number], nullptr);
  unblock(signal_number);
  ::raise(signal_number);
  errno = saved_errno;
}

void on_suspend(int) {
  int saved_errno = errno;
  give_terminal_back_now();
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, nullptr);
  unblock(SIGTSTP);
  // The process stops here, unless the kernel will not stop an orphaned process group (no
  // shell is left to continue it); either way the run then takes the terminal again.
  ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &state.suspend, nullptr);
  state.continued = 1;
  errno = saved_errno;
}

void on_continue(int) {
  state.continued = 1;
}

void on_resize(int) {
  state.resized = 1;
}

// Handlers run with every signal of the run's blocked, so that none of them nests in another.
sigset_t all_handled() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : kEndingSignals)
    sigaddset(&set, s);
  for (int s : kTerminalSignals)
    sigaddset(&set, s);
  return set;
}

// Installs `handler` for `signal_number` and keeps the disposition found; leaves a signal that
// the caller ignores ignored. Without SA_RESTART, so that a wait the signal interrupts comes
// back to the run's flow, which then does what the handler noted.
bool handle(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = all_handled();
  ::sigaction(signal_number, nullptr, &state.found[signal_number]);
  if (state.found[signal_number].sa_handler == SIG_IGN) return false;
  ::sigaction(signal_number, &action, nullptr);
  return true;
}

Settings* slot_of(int fd) {
  for (Settings& raw : state.raw) {
    if (raw.fd == fd) return &raw;
  }
  return nullptr;
}

// Until the run first changes a terminal there is nothing to put back, and an ending signal
// keeps the disposition the caller gave it.
void handle_ending_signals() {
  if (state.installed) return;  // the dispositions found are the caller's, never the run's own
  state.installed = true;
  for (int s : kEndingSignals)
    handle(s, on_ending_signal);
}

}  // namespace

void install() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
}

void ignore_break_signals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int s : kBreakSignals)
    ::sigaction(s, &ignore, nullptr);
}

void set_restore_bytes(std::string_view bytes) {
  int next = 1 - state.current;
  std::size_t length = std::min(bytes.size(), kMaxBytes);
  std::memcpy(state.bytes[next], bytes.data(), length);
  state.length[next] = static_cast<sig_atomic_t>(length);
  publish();
  state.current = next;
}

bool terminal_taken(int fd, const termios& original) {
  handle_ending_signals();
  state.taken.saved = original;
  publish();
  state.taken.fd = fd;
  state.continued = 0;
  state.resized = 0;
  state.suspend = {};
  state.suspend.sa_handler = on_suspend;
  state.suspend.sa_mask = all_handled();
  handle(SIGCONT, on_continue);
  handle(SIGWINCH, on_resize);
  ::sigaction(SIGTSTP, nullptr, &state.found[SIGTSTP]);
  if (state.found[SIGTSTP].sa_handler == SIG_IGN) return false;
  ::sigaction(SIGTSTP, &state.suspend, nullptr);
  return true;
}

// The handlers stay: the terminal is given back only on the way to the exit, and with no
// terminal and no restore bytes left each of them does what the signal's own action would.
void terminal_given_back() {
  state.taken.fd = -1;
}

void settings_changed(int fd, const termios& saved) {
  handle_ending_signals();
  state.changed.fd = -1;
  publish();
  state.changed.saved = saved;
  publish();
  state.changed.fd = fd;
}

void settings_restored() {
  state.changed.fd = -1;
}

void raw_terminal_opened(int fd, const termios& saved) {
  handle_ending_signals();
  Settings* free = slot_of(-1);
  if (!free) return;
  free->saved = saved;
  publish();
  free->fd = fd;
}

void raw_terminal_closed(int fd) {
  if (Settings* raw = slot_of(fd)) raw->fd = -1;
}

bool take_continued() {
  if (!state.continued) return false;
  state.continued = 0;
  return true;
}

bool take_resized() {
  if (!state.resized) return false;
  state.resized = 0;
  return true;
}

}  // namespace velko::signal_state
