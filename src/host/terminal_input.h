#pragma once

#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "host/answer_span.h"

namespace velko {

using Clock = std::chrono::steady_clock;

// The input of the run's terminal, read around a query and put back. The keys waiting before
// the query are read first, as the terminal's line editing made them (a line that the
// end-of-file key ended is followed by that key again, as the next reader would have had it).
// From then until the keys go back, line editing is off, so that an answer is read the moment
// it comes, wherever it stands among keys typed meanwhile; those keys are read as typed and go
// back to be edited then, so that an R among them ends no line and a Backspace after it still
// erases.
class TerminalInput {
 public:
  // `current`: the terminal's settings now, put back at the end; `run`: the run's own, whose
  // keys say where lines end and how keys typed during the wait are edited.
  TerminalInput(int fd, const termios& current, const termios& run);

  // Reads every key waiting now: the finished lines, then the unfinished one. Line editing
  // stays off from here on, until unread.
  void read_waiting_keys();
  // The query goes out now: what is read from here on may hold its answer, and the keys read
  // before are never taken for it.
  void expect_answer() { answer_from_ = keys_.size(); }
  // Reads what comes until `find` sees the answer among the keys, or until `deadline`, then
  // whatever else waits.
  void read_until(FindAnswer find, Clock::time_point deadline);
  // The answer that `find` sees among the keys read, taken out of them; "" when there is none.
  std::string take_answer(FindAnswer find);
  // Whether `find` sees an answer among the keys read.
  bool has_answer(FindAnswer find) const { return static_cast<bool>(find_answer(find)); }
  // Puts every key read back into the input, and the terminal's settings as they were.
  void unread();

 private:
  std::optional<AnswerSpan> find_answer(FindAnswer find) const;
  // Whether the settings at hand edit lines: the run's own do, unless its caller's did not;
  // those of the key wait never do.
  bool edits_lines() const { return (current_.c_lflag & ICANON) != 0; }
  // Reads one finished line; false when the terminal has nothing more to give.
  bool read_line();
  void read_finished_lines();
  // Reads whatever waits now (line editing is off); false when nothing came.
  bool read_raw();
  bool ends_line(char byte) const;
  void set(const termios& mode);
  void put_back(std::string_view keys, const termios& typing);

  int fd_;
  termios current_;
  termios run_;
  std::string keys_;
  std::size_t edited_ = 0;       // the first keys_, edited already; the rest as typed
  std::size_t answer_from_ = 0;  // where in keys_ an answer may start
};

// Whether `fd` has something to read within `timeout_ms`; false once it has hung up, where
// poll reports input at once and every read gives 0 bytes.
bool readable_within(int fd, int timeout_ms);
// Whether terminal `fd` has hung up (its window, link or pane has gone).
bool has_hung_up(int fd);
// Whether the answer that `find` looks for takes up the whole of `bytes`.
bool is_answer(std::string_view bytes, FindAnswer find);

}  // namespace velko
