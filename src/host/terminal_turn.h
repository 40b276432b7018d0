#pragma once

namespace velko {

// Runs that share one terminal take turns holding it: each holds an exclusive lock on the
// terminal's own device node from before it first reads the terminal's settings to after it
// has put them back, so that a run never takes another run's settings for the terminal's own.
// The node is opened anew, since runs started from one shell share its descriptors, and a lock
// on a shared descriptor is shared too.
class TerminalTurn {
 public:
  // Whether the turn came: also when the terminal has no node to lock (it then is the run's as
  // it would be without the lock); not when another holder kept it beyond the wait.
  enum class Outcome { held, no_lock, taken_by_another };

  TerminalTurn() = default;
  ~TerminalTurn() { give_up(); }
  TerminalTurn(const TerminalTurn&) = delete;
  TerminalTurn& operator=(const TerminalTurn&) = delete;

  // Waits for the turn on the terminal on `fd`, at most `wait_ms`: the lock's holder may be
  // anyone who can open the node, who must not hold the run up for ever.
  Outcome wait_for_turn(int fd, int wait_ms);
  // Takes the turn again after Ctrl-Z let it go, waiting at most `wait_ms`; the run goes on
  // without it after that, the settings it will put back being the shell's by then.
  void take_again(int wait_ms);
  // Lets the next run have the terminal.
  void give_up();
  // The descriptor that holds the lock, or -1.
  int lock() const { return lock_; }

 private:
  int lock_ = -1;
};

}  // namespace velko
