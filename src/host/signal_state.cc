#include "host/signal_state.h"

#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

namespace velko::signal_state {
namespace {

// Long enough for reset-attributes, a scroll region, line wrap and the cursor on any terminal.
constexpr std::size_t kMaxBytes = 256;
constexpr int kRawSlots = 8;
// How long a handler waits for a terminal that takes no more output (a non-blocking standard
// output that is full) before it gives the rest of the restore up.
constexpr int kDrainWaitMs = 1000;

// What the run does with each signal whose default action ends the process (SIGKILL and
// SIGSTOP aside, which nothing can catch), and the real-time signals after them.
enum class Treatment {
  // The terminal is put back, then the process dies of the signal as it would have. A fault
  // cannot happen in the run's code (a divide is checked before it is made); should one happen
  // all the same, the handler dies of it before the faulting instruction runs again.
  restore_and_end,
  // The interrupt and quit keys, and the same signals sent from outside, do nothing.
  break_request,
  // A reader that goes away and a file-size limit make writes fail, as a full disk does.
  failed_write,
};

struct EndingSignal {
  int number;
  Treatment treatment;
};

constexpr EndingSignal kEndingSignals[] = {
    {SIGHUP, Treatment::restore_and_end},    {SIGINT, Treatment::break_request},
    {SIGQUIT, Treatment::break_request},     {SIGILL, Treatment::restore_and_end},
    {SIGTRAP, Treatment::restore_and_end},   {SIGABRT, Treatment::restore_and_end},
    {SIGBUS, Treatment::restore_and_end},    {SIGFPE, Treatment::restore_and_end},
    {SIGUSR1, Treatment::restore_and_end},   {SIGSEGV, Treatment::restore_and_end},
    {SIGUSR2, Treatment::restore_and_end},   {SIGPIPE, Treatment::failed_write},
    {SIGALRM, Treatment::restore_and_end},   {SIGTERM, Treatment::restore_and_end},
#ifdef SIGSTKFLT
    {SIGSTKFLT, Treatment::restore_and_end},
#endif
    {SIGXCPU, Treatment::restore_and_end},   {SIGXFSZ, Treatment::failed_write},
    {SIGVTALRM, Treatment::restore_and_end}, {SIGPROF, Treatment::restore_and_end},
    {SIGIO, Treatment::restore_and_end},     {SIGPWR, Treatment::restore_and_end},
    {SIGSYS, Treatment::restore_and_end},
};

// Calls `body` with each signal that the run treats as `treatment`; the real-time signals
// (those the C library leaves to programs) all end the process.
template <class Body>
void for_each_signal(Treatment treatment, Body body) {
  for (const EndingSignal& s : kEndingSignals) {
    if (s.treatment == treatment) body(s.number);
  }
  if (treatment != Treatment::restore_and_end) return;
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
    body(s);
}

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
  // Set while Ctrl-Z has given the terminal back and the run has not taken it again: what is
  // on the terminal then is the shell's, which a handler must leave alone.
  volatile sig_atomic_t given_away = 0;
  volatile sig_atomic_t turn = -1;  // the lock of the run's turn on the terminal
  bool installed = false;
  bool breaks_ignored = false;
  struct sigaction found[NSIG];  // each handled signal's disposition before the run's
  struct sigaction suspend;      // the run's own for SIGTSTP
};

State state;

// How a run ends when memory runs out where no error can be raised.
struct LackOfMemory {
  char line[128];
  std::size_t length = 0;
  int status = 1;
  std::terminate_handler previous = nullptr;
};

LackOfMemory lack_of_memory;

// Makes what the run's flow stored before it visible to a handler that sees what it stores
// after (a handler runs on the same thread: only the compiler can reorder).
void publish() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Arms `slot` with terminal `fd` and the settings `saved` to put back on it, in the order a
// handler relies on: it reads the fd first, and the settings only while the fd is set. The
// slot is disarmed while the settings are copied, so that no handler sees half of them.
void arm(Settings& slot, int fd, const termios& saved) {
  slot.fd = -1;
  publish();
  slot.saved = saved;
  publish();
  slot.fd = fd;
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
  if (fd >= 0 && in_foreground(fd)) ::tcsetattr(fd, TCSANOW, &settings.saved);
}

// The display's restore bytes, then the run's terminal's own settings; nothing when the
// terminal is not the run's just now.
void give_terminal_back_now() {
  int fd = state.taken.fd;
  if (fd < 0 || state.given_away || !in_foreground(fd)) return;
  // Output that Ctrl-S has stopped would hold the restore bytes back for good. Only flow
  // control switched off starts it again (tcflow restarts only what tcflow stopped); the
  // settings put back after the bytes switch it on again.
  termios now{};
  if (::tcgetattr(fd, &now) == 0 && (now.c_iflag & IXON)) {
    now.c_iflag &= ~IXON;
    ::tcsetattr(fd, TCSANOW, &now);
  }
  ::tcflow(fd, TCOON);
  int current = state.current;
  publish();
  write_all(state.bytes[current], static_cast<std::size_t>(state.length[current]));
  put_back(state.taken);
}

// Every terminal the run changed, in the order a handler that ends the run needs.
void put_every_terminal_back() {
  for (const Settings& raw : state.raw)
    put_back(raw);
  put_back(state.changed);
  give_terminal_back_now();
}

void unblock(int signal_number) {
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
}

void on_ending_signal(int signal_number) {
  int saved_errno = errno;
  put_every_terminal_back();
  ::sigaction(signal_number, &state.found[signal_number], nullptr);
  unblock(signal_number);
  ::raise(signal_number);
  errno = saved_errno;
}

// What terminates the run is memory that ran out: a std::bad_alloc that nothing caught, or no
// exception at all, which is how the C++ run-time ends a throw it has no memory to make.
bool ran_out_of_memory() {
  std::exception_ptr current = std::current_exception();
  if (!current) return true;
  try {
    std::rethrow_exception(current);
  } catch (const std::bad_alloc&) {
    return true;
  } catch (...) {
    return false;
  }
}

[[noreturn]] void on_terminate() {
  if (!ran_out_of_memory()) {
    if (lack_of_memory.previous) lack_of_memory.previous();
    std::abort();
  }
  put_every_terminal_back();
  const char* line = lack_of_memory.line;
  std::size_t size = lack_of_memory.length;
  while (size > 0) {
    ssize_t n = ::write(STDERR_FILENO, line, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    line += n;
    size -= static_cast<std::size_t>(n);
  }
  ::_exit(lack_of_memory.status);
}

void on_suspend(int) {
  int saved_errno = errno;
  give_terminal_back_now();
  state.given_away = 1;
  if (state.turn >= 0) ::flock(state.turn, LOCK_UN);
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
  for_each_signal(Treatment::restore_and_end, [&](int s) { sigaddset(&set, s); });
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
// keeps the disposition the caller gave it. From then on a break request is ignored too, so
// that none can end the run before the terminal is the run's and given back.
void handle_ending_signals() {
  ignore_break_signals();
  if (state.installed) return;  // the dispositions found are the caller's, never the run's own
  state.installed = true;
  for_each_signal(Treatment::restore_and_end, [](int s) { handle(s, on_ending_signal); });
}

}  // namespace

bool in_foreground(int fd) {
  pid_t foreground = ::tcgetpgrp(fd);
  return foreground < 0 || foreground == ::getpgrp();
}

void install() {
  for_each_signal(Treatment::failed_write, [](int s) { ::signal(s, SIG_IGN); });
}

void end_when_memory_runs_out(std::string_view line, int status) {
  lack_of_memory.length = std::min(line.size(), sizeof lack_of_memory.line);
  std::memcpy(lack_of_memory.line, line.data(), lack_of_memory.length);
  lack_of_memory.status = status;
  lack_of_memory.previous = std::set_terminate(on_terminate);
}

void ignore_break_signals() {
  if (state.breaks_ignored) return;  // ignored once, ignored for good
  state.breaks_ignored = true;
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for_each_signal(Treatment::break_request, [&](int s) { ::sigaction(s, &ignore, nullptr); });
}

sigset_t hold_signals() {
  sigset_t held = all_handled();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &held, &before);
  return before;
}

void release_signals(const sigset_t& before) {
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

void terminal_hung_up() {
  ::raise(SIGHUP);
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
  arm(state.taken, fd, original);
  state.continued = 0;
  state.resized = 0;
  state.given_away = 0;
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

void turn_held(int lock) {
  state.turn = lock;
}

void terminal_taken_again() {
  state.given_away = 0;
}

// The handlers stay: the terminal is given back only on the way to the exit, and with no
// terminal taken each of them does what the signal's own action would (Ctrl-Z stops the
// process, SIGCONT and SIGWINCH only note a flag that nobody reads any more).
void terminal_given_back() {
  state.taken.fd = -1;
}

void settings_changed(int fd, const termios& saved) {
  handle_ending_signals();
  arm(state.changed, fd, saved);
}

void settings_restored() {
  state.changed.fd = -1;
}

void raw_terminal_opened(int fd, const termios& saved) {
  handle_ending_signals();
  Settings* free = slot_of(-1);
  if (!free) return;
  arm(*free, fd, saved);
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
