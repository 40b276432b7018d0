// The Linux host's terminal: its size, codes and character set, the run's ownership of it,
// the cursor query and the key wait.

#include "host/linux_host.h"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>

#include "host/ansi_codes.h"
#include "host/retry.h"
#include "host/signal_state.h"
#include "host/terminal_input.h"
#include "host/terminfo_codes.h"
#include "host/whole_key.h"

namespace velko {
namespace {

// How long the rest of a key may take after its first byte (an arrow key's ESC).
constexpr int kKeyRestMs = 100;
// How much longer than its query's own wait an answer is waited for before the key wait and
// at the ending, should it come late: long enough for a slow link, short enough that a
// terminal that never answers keeps no one waiting long.
constexpr int kOwedAnswerMs = 500;
// How long a run waits for other runs on the same terminal to give it back before it goes on
// without taking it: enough for a few short runs started at once (xargs -P, a script's `&`),
// and no run is held up for long by whoever else holds the lock.
constexpr int kTerminalTurnMs = 3000;

// The file descriptor of the controlling terminal, closed when it goes.
class ControllingTerminal {
 public:
  ControllingTerminal()
      : fd_(retry([] { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC); })) {}
  ~ControllingTerminal() {
    if (fd_ >= 0) ::close(fd_);
  }
  ControllingTerminal(const ControllingTerminal&) = delete;
  ControllingTerminal& operator=(const ControllingTerminal&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Whether two descriptors are the same terminal. The device's own number, not the node's:
// /dev/tty is a node of its own that stands for the controlling terminal.
bool same_terminal(int a, int b) {
  unsigned int device_a = 0, device_b = 0;
  return ::ioctl(a, TIOCGDEV, &device_a) == 0 && ::ioctl(b, TIOCGDEV, &device_b) == 0 &&
         device_a == device_b;
}

// The controlling terminal, when it is the one on standard output: the only one the run asks.
bool is_run_terminal(const ControllingTerminal& tty) {
  return tty.fd() >= 0 && same_terminal(tty.fd(), STDOUT_FILENO);
}

// Whether the kernel lets keys be put back into terminal `fd`'s input (TIOCSTI): a null
// byte's address makes the call fail with EFAULT once every check has let it through, and
// with EIO or EPERM where it is refused (Linux 6.2 and later with legacy TIOCSTI off, to
// whoever lacks CAP_SYS_ADMIN in the first namespace; a seccomp filter; a security module).
bool keys_can_be_unread(int fd) {
  return ::ioctl(fd, TIOCSTI, nullptr) != 0 && errno == EFAULT;
}

// Reads the keys waiting on terminal `fd` (in the settings `mode`, the run's being `run`), has
// `body` read on and take an answer out of them, and puts every other key read back into the
// input; answers the answer.
template <class Body>
std::string with_keys_read(int fd, const termios& mode, const termios& run, Body body) {
  // An ending signal meanwhile would lose the keys read and not yet put back.
  sigset_t before = signal_state::hold_signals();
  TerminalInput input(fd, mode, run);
  input.read_waiting_keys();
  std::string answer = body(input);
  input.unread();
  if (has_hung_up(fd)) signal_state::terminal_hung_up();
  signal_state::release_signals(before);
  return answer;
}

// Runs `body` with the user's own LC_CTYPE, which the run otherwise leaves alone: the
// run-time's byte rules never depend on the C library's locale.
template <class Body>
auto in_users_locale(Body body) {
  std::string previous = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "");
  auto result = body();
  std::setlocale(LC_CTYPE, previous.c_str());
  return result;
}

// `converted` is one character that takes one column, in the current locale.
bool is_one_column(const std::string& converted) {
  wchar_t wide = 0;
  std::mbstate_t state{};
  std::size_t length = std::mbrtowc(&wide, converted.data(), converted.size(), &state);
  return length == converted.size() && ::wcwidth(wide) == 1;
}

}  // namespace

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
  // The locale is read from the environment, which the run never changes: one probe holds.
  if (!utf8_) {
    utf8_ = in_users_locale([] { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; });
  }
  return *utf8_;
}

std::vector<std::string> LinuxHost::in_locale(std::span<const char32_t> characters) {
  return in_users_locale([&] {
    std::vector<std::string> out(characters.size());
    const char* from = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
    iconv_t convert = ::iconv_open(nl_langinfo(CODESET), from);
    if (convert == reinterpret_cast<iconv_t>(-1)) return out;
    for (std::size_t i = 0; i < characters.size(); ++i) {
      char in[4];
      std::memcpy(in, &characters[i], sizeof in);
      char converted[16];
      char* in_at = in;
      char* out_at = converted;
      std::size_t in_left = sizeof in;
      std::size_t out_left = sizeof converted;
      ::iconv(convert, nullptr, nullptr, nullptr, nullptr);
      if (::iconv(convert, &in_at, &in_left, &out_at, &out_left) != 0) continue;
      std::string text(converted, static_cast<std::size_t>(out_at - converted));
      if (is_one_column(text)) out[i] = std::move(text);
    }
    ::iconv_close(convert);
    return out;
  });
}

void LinuxHost::take_terminal() {
  // A run in the background leaves the terminal to the foreground job, whose it is: changing
  // its settings would stop the run (SIGTTOU) until brought to the foreground.
  if (terminal_taken_ || !signal_state::in_foreground(STDOUT_FILENO)) return;
  // Another run that holds the terminal past the wait keeps it: this run changes nothing on
  // it, as if it were not a terminal of its own.
  if (terminal_turn_.wait_for_turn(STDOUT_FILENO, kTerminalTurnMs) ==
      TerminalTurn::Outcome::taken_by_another) {
    return;
  }
  if (::tcgetattr(STDOUT_FILENO, &original_) != 0) {
    terminal_turn_.give_up();
    return;
  }
  signal_state::turn_held(terminal_turn_.lock());
  termios mode = original_;
  // No echo: what is typed waits in the input, unseen, for whoever reads the terminal next,
  // with the terminal's own line editing (erase, kill, end of file) applied to it, as while
  // any other program runs.
  mode.c_lflag &= ~(ECHO | ECHONL);
  // The interrupt and quit keys are keys like any other. The suspend key stops the run, and
  // keeps what was typed ahead instead of throwing it away.
  mode.c_cc[VINTR] = _POSIX_VDISABLE;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  mode.c_lflag |= NOFLSH;
  if (!signal_state::terminal_taken(STDOUT_FILENO, original_)) mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  terminal_taken_ = true;
  run_mode_ = mode;
  set_mode(mode);
}

void LinuxHost::set_mode(const termios& mode) {
  mode_ = mode;
  retry([&] { return ::tcsetattr(STDOUT_FILENO, TCSANOW, &mode_); });
}

void LinuxHost::give_terminal_back() {
  if (!terminal_taken_) return;
  // Once Ctrl-Z has given the terminal back and the run goes on in the background, the
  // terminal's settings are the shell's.
  if (!given_away_) {
    take_late_answer();
    retry([&] { return ::tcsetattr(STDOUT_FILENO, TCSANOW, &original_); });
  }
  signal_state::terminal_given_back();
  terminal_taken_ = false;
  signal_state::turn_held(-1);
  terminal_turn_.give_up();
}

TerminalEvents LinuxHost::terminal_events() {
  // Asked before every print: a terminal that has hung up since ends the run, where the kernel
  // told only the session's leader.
  if (terminal_taken_ && has_hung_up(STDOUT_FILENO)) signal_state::terminal_hung_up();
  TerminalEvents events;
  events.continued = signal_state::take_continued();
  events.resized = signal_state::take_resized();
  if (events.continued && terminal_taken_) {
    // Continued in the background (bg), the run leaves the terminal to the shell, as a run
    // started there does; continued in the foreground (fg), it takes it again.
    given_away_ = !signal_state::in_foreground(STDOUT_FILENO);
    if (!given_away_) {
      terminal_turn_.take_again(kTerminalTurnMs);
      set_mode(mode_);
      signal_state::terminal_taken_again();
    }
  }
  return events;
}

void LinuxHost::set_terminal_restore(std::string_view bytes) {
  signal_state::set_restore_bytes(bytes);
}

std::string LinuxHost::ask_terminal(std::string_view query, FindAnswer find, int timeout_ms) {
  ControllingTerminal tty;
  if (!terminal_taken_ || given_away_ || !is_run_terminal(tty)) return {};
  int fd = tty.fd();
  // Where the kernel takes no keys back, the terminal is not asked: keys typed before the
  // answer or with it would be read with it and lost, and an answer later than the wait
  // would be left for the shell.
  if (!keys_can_be_unread(fd)) return {};
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  // Keys typed ahead are read first, so that none of them is taken for the answer; from then
  // on the answer is read the moment it comes.
  std::string answer = with_keys_read(fd, mode_, run_mode_, [&](TerminalInput& input) {
    input.expect_answer();
    write_file(fd, query.data(), query.size());
    // While the answer travels, the start-up's own work that needs no answer: the locale probe
    // then costs the run nothing.
    uses_utf8();
    input.read_until(find, deadline);
    return input.take_answer(find);
  });
  if (answer.empty()) {
    late_answer_ = find;
    owed_until_ = deadline + std::chrono::milliseconds(kOwedAnswerMs);
  }
  return answer;
}

void LinuxHost::take_late_answer() {
  FindAnswer find = std::exchange(late_answer_, nullptr);
  if (!find) return;
  ControllingTerminal tty;
  if (!is_run_terminal(tty)) return;
  with_keys_read(tty.fd(), mode_, run_mode_, [&](TerminalInput& input) {
    if (!input.has_answer(find)) input.read_until(find, owed_until_);
    return input.take_answer(find);
  });
}

void LinuxHost::read_key(FindAnswer owed) {
  // One byte at a time, so that a key typed after this one stays for the shell.
  std::string key;
  while (!is_whole_key(key)) {
    if (!key.empty() && !readable_within(STDIN_FILENO, kKeyRestMs)) return;
    char byte;
    ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n == 1) {
      key += byte;
      if (owed && is_whole_key(key) && is_answer(key, owed)) {
        key.clear();
        owed = nullptr;
      }
    } else if (n < 0 && errno == EINTR) {
      write_out_held_output();
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_until(STDIN_FILENO, POLLIN);
    } else {
      if (has_hung_up(STDIN_FILENO)) signal_state::terminal_hung_up();
      return;  // the end of the input, or an error: no key is coming
    }
  }
}

void LinuxHost::wait_for_key(int pause_ms) {
  write_out_held_output();
  // An answer still owed is no key: it is taken out now, or told apart should it come later.
  FindAnswer owed = late_answer_;
  take_late_answer();
  // From the background no key can be read (the read would stop the run) and no setting
  // changed: the wait is left out.
  if (!signal_state::in_foreground(STDIN_FILENO)) return;
  termios saved{};
  bool terminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
  bool run_terminal = terminal && terminal_taken_ && same_terminal(STDIN_FILENO, STDOUT_FILENO);
  termios before = run_terminal ? mode_ : saved;
  if (terminal) {
    // No echo, no line editing, no signal keys, no flow control: every key is a key.
    termios raw = before;
    raw.c_lflag &= ~(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
    raw.c_iflag &= ~IXON;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (run_terminal) {
      set_mode(raw);
    } else {
      signal_state::settings_changed(STDIN_FILENO, saved);
      retry([&] { return ::tcsetattr(STDIN_FILENO, TCSANOW, &raw); });
    }
  }
  timespec pause{pause_ms / 1000, (pause_ms % 1000) * 1000000L};
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR)
    write_out_held_output();
  ::tcflush(STDIN_FILENO, TCIFLUSH);
  read_key(owed);
  if (run_terminal) {
    set_mode(before);
  } else if (terminal) {
    retry([&] { return ::tcsetattr(STDIN_FILENO, TCSANOW, &saved); });
    signal_state::settings_restored();
  }
}

}  // namespace velko
