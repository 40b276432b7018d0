#include "host/terminal_input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "host/retry.h"

namespace velko {
namespace {

// The last byte of a cursor-position answer, ESC [ row ; column R.
constexpr char kAnswerEnd = 'R';
// The kernel keeps at most 4,095 bytes of a line and its end.
constexpr std::size_t kMaxLine = 4096;

bool is_key(const termios& mode, int index, char byte) {
  return mode.c_cc[index] != _POSIX_VDISABLE && static_cast<char>(mode.c_cc[index]) == byte;
}

int milliseconds_until(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The settings `mode` with line editing off and reads that never wait: only then does an
// unfinished line count, and read, as input.
termios without_line_editing(const termios& mode) {
  termios raw = mode;
  raw.c_lflag &= ~ICANON;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

}  // namespace

bool readable_within(int fd, int timeout_ms) {
  pollfd ready{fd, POLLIN, 0};
  return retry([&] { return ::poll(&ready, 1, timeout_ms); }) > 0 &&
         (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) == 0 && (ready.revents & POLLIN);
}

bool has_hung_up(int fd) {
  pollfd ready{fd, POLLIN, 0};
  return retry([&] { return ::poll(&ready, 1, 0); }) > 0 && (ready.revents & POLLHUP);
}

TerminalInput::TerminalInput(int fd, const termios& current, const termios& run)
    : fd_(fd), current_(current), run_(run), reading_(current) {
  if (edits_lines()) reading_.c_cc[VEOL] = kAnswerEnd;
}

void TerminalInput::set(const termios& mode) {
  retry([&] { return ::tcsetattr(fd_, TCSANOW, &mode); });
}

bool TerminalInput::ends_line(char byte) const {
  return byte == '\n' || is_key(run_, VEOL, byte) ||
         ((run_.c_lflag & IEXTEN) && is_key(run_, VEOL2, byte));
}

bool TerminalInput::read_line(std::string& keys) {
  char line[kMaxLine + 1];
  ssize_t n = retry([&] { return ::read(fd_, line, sizeof line); });
  if (n < 0) return false;
  keys.append(line, static_cast<std::size_t>(n));
  if (!edits_lines()) return n > 0;
  // A line that no line end ended was ended by the end-of-file key, which the read drops.
  bool ended = n > 0 && (ends_line(line[n - 1]) || line[n - 1] == kAnswerEnd);
  if (!ended && run_.c_cc[VEOF] != _POSIX_VDISABLE) keys += static_cast<char>(run_.c_cc[VEOF]);
  return true;
}

void TerminalInput::read_finished_lines(std::string& keys, FindAnswer find,
                                        Clock::time_point deadline) {
  while (!(find && find(keys)) && readable_within(fd_, milliseconds_until(deadline))) {
    if (!read_line(keys)) return;
  }
}

void TerminalInput::read_unfinished_line(std::string& keys) {
  // Only line editing off makes an unfinished line readable. It holds no end-of-file key,
  // which would have finished it.
  if (edits_lines()) set(without_line_editing(reading_));
  char chunk[256];
  while (readable_within(fd_, 0)) {
    ssize_t n = retry([&] { return ::read(fd_, chunk, sizeof chunk); });
    if (n <= 0) break;
    keys.append(chunk, static_cast<std::size_t>(n));
  }
  if (edits_lines()) set(reading_);
}

std::string TerminalInput::read_until(FindAnswer find, Clock::time_point deadline) {
  set(reading_);
  std::string bytes;
  read_finished_lines(bytes, find, deadline);
  read_unfinished_line(bytes);
  set(current_);
  return bytes;
}

void TerminalInput::unread(const std::string& keys) {
  if (keys.empty()) return;
  // Each byte goes back as if typed anew into the run's settings, with nothing that would
  // act on it twice: no return turned into a line feed, no key making a signal, no erase or
  // kill editing what was edited already. Line ends and the end-of-file key end lines again.
  termios typing = run_;
  typing.c_iflag &= ~(INLCR | IGNCR | ICRNL | ISTRIP | IXON);
  typing.c_lflag &= ~(ISIG | ECHO | ECHONL);
  for (int key : {VERASE, VKILL, VWERASE, VLNEXT, VREPRINT, VDISCARD})
    typing.c_cc[key] = _POSIX_VDISABLE;
  set(typing);
  for (char key : keys) {
    if (::ioctl(fd_, TIOCSTI, &key) != 0) break;
  }
  set(current_);
}

bool is_answer(std::string_view bytes, FindAnswer find) {
  std::optional<AnswerSpan> span = find(bytes);
  return span && span->at == 0 && span->length == bytes.size();
}

std::string take_answer(std::string& bytes, FindAnswer find) {
  std::optional<AnswerSpan> span = find(bytes);
  if (!span) return {};
  std::string answer = bytes.substr(span->at, span->length);
  bytes.erase(span->at, span->length);
  return answer;
}

bool keys_waiting(int fd, const termios& current) {
  // With line editing on, the count leaves out an unfinished line: it is off for the moment.
  termios raw = without_line_editing(current);
  retry([&] { return ::tcsetattr(fd, TCSANOW, &raw); });
  int count = 0;
  bool waiting = ::ioctl(fd, FIONREAD, &count) == 0 && count > 0;
  retry([&] { return ::tcsetattr(fd, TCSANOW, &current); });
  return waiting;
}

}  // namespace velko
