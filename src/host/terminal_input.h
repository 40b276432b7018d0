#pragma once

#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>

#include "host/answer_span.h"

namespace velko {

using Clock = std::chrono::steady_clock;

// The input of the run's terminal, read while its line editing stays on, and put back.
// For the moment of reading, the last byte of a terminal's answer (R) also ends a line, so
// that an answer typed into an unfinished line can be read; every key typed before it has
// been edited by the kernel (erase, kill) and is read as the kernel kept it. What the reads
// return is what the next reader would have read: a line that the end-of-file key ended is
// followed by that key again, and goes back as such.
class TerminalInput {
 public:
  // `current`: the terminal's settings now, put back after each read; `run`: the run's own,
  // whose keys say where lines end.
  TerminalInput(int fd, const termios& current, const termios& run);

  // Every key waiting now: the finished lines, then the unfinished one.
  std::string read_waiting_keys() { return read_until(nullptr, Clock::now()); }
  // What comes until `find` sees the answer among it, or until `deadline`, then whatever
  // else waits.
  std::string read_until(FindAnswer find, Clock::time_point deadline);
  // Puts `keys` back into the input, as if typed anew but without being edited again.
  void unread(const std::string& keys);

 private:
  bool edits_lines() const { return (run_.c_lflag & ICANON) != 0; }
  // Reads one finished line (with line editing off, whatever there is); false when the
  // terminal has nothing more to give.
  bool read_line(std::string& keys);
  void read_finished_lines(std::string& keys, FindAnswer find, Clock::time_point deadline);
  void read_unfinished_line(std::string& keys);
  bool ends_line(char byte) const;
  void set(const termios& mode);

  int fd_;
  termios current_;
  termios run_;
  termios reading_;
};

// Whether `fd` has something to read within `timeout_ms`; false once it has hung up, where
// poll reports input at once and every read gives 0 bytes.
bool readable_within(int fd, int timeout_ms);
// Whether terminal `fd` has hung up (its window, link or pane has gone).
bool has_hung_up(int fd);
// Whether the answer that `find` looks for takes up the whole of `bytes`.
bool is_answer(std::string_view bytes, FindAnswer find);
// The answer that `find` sees in `bytes`, taken out of them; "" when there is none.
std::string take_answer(std::string& bytes, FindAnswer find);
// Whether keys wait in the terminal's input, an unfinished line's included.
bool keys_waiting(int fd, const termios& current);

}  // namespace velko
