#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>

// Everything that a signal handler must reach, and the handlers: the one piece of the program
// that is global, because a handler can reach nothing else. A handler only writes the prepared
// restore bytes, puts terminal settings back with tcsetattr, notes a flag for the run's own
// flow, or stops or ends the process; whatever it reads is made whole before it can see it.
namespace velko::signal_state {

// One list of the signals whose default action ends the process says what the run does with
// each. SIGPIPE and SIGXFSZ are ignored from install on, so that a reader that goes away and a
// file-size limit make writes fail, as a full disk does, instead of ending the run. From the
// first terminal change noted below to the end of the run, SIGINT and SIGQUIT are ignored, and
// every other one (SIGTERM, SIGHUP, SIGIO, SIGPWR, the real-time signals, SIGABRT and the
// faults among them) ends the run with the terminal put back: the handler writes the restore
// bytes, puts back every terminal setting noted here, and the process dies of the signal as it
// would have. A handler leaves alone a terminal that Ctrl-Z has given back, and one of which
// the run is not the foreground job. A signal that the caller ignores (nohup, trap '' HUP)
// stays ignored.
void install();

// Whether this process may change terminal `fd`: one that is not the controlling terminal (or
// no terminal at all), or the controlling terminal while the run is in the foreground. From
// the background, writing to it or changing its settings would stop the process (SIGTTOU)
// instead of ending it, and would change what belongs to the foreground job. A handler may ask.
bool in_foreground(int fd);

// Should memory run out where no error can be raised (before the run-time has started, or where
// the C++ run-time has no memory left to throw with), the process puts the terminal back as an
// ending signal would, writes `line` (at most 128 bytes) on standard error and ends with
// `status`, instead of dying of SIGABRT.
void end_when_memory_runs_out(std::string_view line, int status);

// The interrupt and quit signals are ignored from now on (again a no-op once they are), for as
// long as the process lives.
void ignore_break_signals();

// Holds every signal that a handler here acts on until release_signals, so that none comes
// while the run holds keys it has read from the terminal and must give back. Returns the
// signal mask before, which release_signals puts back.
sigset_t hold_signals();
void release_signals(const sigset_t& before);

// The terminal has hung up: the run ends as SIGHUP ends it (it is sent to the process now, and
// comes as soon as it is not held), even where the kernel sent it to the session's leader
// alone. A caller that ignores SIGHUP (nohup) has the run go on.
void terminal_hung_up();

// The bytes that put the terminal's display back ("" for none).
void set_restore_bytes(std::string_view bytes);

// Terminal `fd` had the settings `original`, which the run is about to change. Until
// terminal_given_back (which comes only on the way to the exit), Ctrl-Z (SIGTSTP) writes the
// restore bytes, puts those settings back and stops the run, and SIGCONT and SIGWINCH are noted for
// take_continued and take_resized. Returns false when the caller ignores SIGTSTP, so that Ctrl-Z
// cannot stop the run.
bool terminal_taken(int fd, const termios& original);
// The descriptor that holds the run's turn on the terminal (TerminalTurn), -1 for none: Ctrl-Z
// lets the turn go with the terminal, so that a run started meanwhile has the terminal at once.
void turn_held(int lock);
// The run has its settings on the terminal again after Ctrl-Z: a handler may give it back.
void terminal_taken_again();
void terminal_given_back();

// Another terminal's settings, changed for a while (the key wait on a terminal of its own).
void settings_changed(int fd, const termios& saved);
void settings_restored();

// A terminal opened as a file and switched to raw mode, with its settings before. A handler
// puts back at most eight of them; the run never holds more than two files open.
void raw_terminal_opened(int fd, const termios& saved);
void raw_terminal_closed(int fd);

// Whether the run was stopped and has gone on since last asked; whether the terminal's size
// has changed.
bool take_continued();
bool take_resized();

}  // namespace velko::signal_state
