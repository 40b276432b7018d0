#include "host/terminal_input.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "host/retry.h"

namespace velko {
namespace {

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
// unfinished line count, and read, as input, and a key as soon as it is typed.
termios without_line_editing(const termios& mode) {
  termios raw = mode;
  raw.c_lflag &= ~ICANON;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// The run's settings for keys that go back as if typed anew, with nothing that would act on
// them twice: the input translations (a return made a line feed) and the signal keys acted
// when they were typed, and nothing is echoed.
termios typing_anew(const termios& run) {
  termios typing = run;
  typing.c_iflag &= ~(INLCR | IGNCR | ICRNL | ISTRIP | IXON);
  typing.c_lflag &= ~(ISIG | ECHO | ECHONL);
  return typing;
}

// The same for keys that line editing has edited already: no erase or kill either.
termios typing_edited(const termios& run) {
  termios typing = typing_anew(run);
  for (int key : {VERASE, VKILL, VWERASE, VLNEXT, VREPRINT, VDISCARD})
    typing.c_cc[key] = _POSIX_VDISABLE;
  return typing;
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
    : fd_(fd), current_(current), run_(run) {
}

void TerminalInput::set(const termios& mode) {
  retry([&] { return ::tcsetattr(fd_, TCSANOW, &mode); });
}

bool TerminalInput::ends_line(char byte) const {
  return byte == '\n' || is_key(run_, VEOL, byte) ||
         ((run_.c_lflag & IEXTEN) && is_key(run_, VEOL2, byte));
}

bool TerminalInput::read_line() {
  char line[kMaxLine + 1];
  ssize_t n = retry([&] { return ::read(fd_, line, sizeof line); });
  if (n < 0) return false;
  keys_.append(line, static_cast<std::size_t>(n));
  if (!edits_lines()) return n > 0;
  // A line that no line end ended was ended by the end-of-file key, which the read drops.
  bool ended = n > 0 && ends_line(line[n - 1]);
  if (!ended && run_.c_cc[VEOF] != _POSIX_VDISABLE) keys_ += static_cast<char>(run_.c_cc[VEOF]);
  return true;
}

void TerminalInput::read_finished_lines() {
  while (readable_within(fd_, 0)) {
    if (!read_line()) return;
  }
}

bool TerminalInput::read_raw() {
  bool came = false;
  char chunk[256];
  while (readable_within(fd_, 0)) {
    ssize_t n = retry([&] { return ::read(fd_, chunk, sizeof chunk); });
    if (n <= 0) break;
    keys_.append(chunk, static_cast<std::size_t>(n));
    came = true;
  }
  return came;
}

void TerminalInput::read_waiting_keys() {
  read_finished_lines();
  // Only line editing off makes an unfinished line readable. It holds no end-of-file key,
  // which would have finished it.
  set(without_line_editing(current_));
  read_raw();
  edited_ = keys_.size();
}

void TerminalInput::read_until(FindAnswer find, Clock::time_point deadline) {
  while (!has_answer(find) && readable_within(fd_, milliseconds_until(deadline))) {
    if (!read_raw()) break;
  }
  read_raw();
}

std::optional<AnswerSpan> TerminalInput::find_answer(FindAnswer find) const {
  std::optional<AnswerSpan> span = find(std::string_view(keys_).substr(answer_from_));
  if (span) span->at += answer_from_;
  return span;
}

std::string TerminalInput::take_answer(FindAnswer find) {
  std::optional<AnswerSpan> span = find_answer(find);
  if (!span) return {};
  std::string answer = keys_.substr(span->at, span->length);
  keys_.erase(span->at, span->length);
  if (span->at < edited_) edited_ -= std::min(edited_, span->at + span->length) - span->at;
  return answer;
}

void TerminalInput::put_back(std::string_view keys, const termios& typing) {
  if (keys.empty()) return;
  set(typing);
  for (char key : keys) {
    if (::ioctl(fd_, TIOCSTI, &key) != 0) break;
  }
}

void TerminalInput::unread() {
  // Line ends and the end-of-file key end lines again; the keys typed while line editing was
  // off are edited now, by the run's own erase and kill.
  put_back(std::string_view(keys_).substr(0, edited_), typing_edited(run_));
  put_back(std::string_view(keys_).substr(edited_), typing_anew(run_));
  keys_.clear();
  edited_ = answer_from_ = 0;
  set(current_);
}

bool is_answer(std::string_view bytes, FindAnswer find) {
  std::optional<AnswerSpan> span = find(bytes);
  return span && span->at == 0 && span->length == bytes.size();
}

}  // namespace velko
