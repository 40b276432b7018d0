#pragma once

#include <termios.h>

#include <string_view>

// Everything that a signal handler must reach, and the handlers: the one piece of the program
// that is global, because a handler can reach nothing else. A handler only writes the prepared
// restore bytes, puts terminal settings back with tcsetattr, notes a flag for the run's own
// flow, or stops or ends the process; whatever it reads is made whole before it can see it.
namespace velko::signal_state {

// SIGPIPE and SIGXFSZ are ignored, so that a reader that goes away and a file-size limit make
// writes fail, as a full disk does, instead of ending the run. From the first terminal change
// noted below to the end of the run, a signal that ends a process (SIGTERM, SIGHUP, the others
// whose only action is to end it, SIGABRT and the faults) ends it with the terminal put back:
// the handler writes the restore bytes, puts back every terminal setting noted here, and the
// process dies of the signal as it would have. A signal that the caller ignores (nohup,
// trap '' HUP) stays ignored.
void install();

// The interrupt and quit signals are ignored from now on, for as long as the process lives.
void ignore_break_signals();

// The bytes that put the terminal's display back ("" for none).
void set_restore_bytes(std::string_view bytes);

// Terminal `fd` had the settings `original`, which the run is about to change. Until
// terminal_given_back (which comes only on the way to the exit), Ctrl-Z (SIGTSTP) writes the
// restore bytes, puts those settings back and stops the run, and SIGCONT and SIGWINCH are noted for
// take_continued and take_resized. Returns false when the caller ignores SIGTSTP, so that Ctrl-Z
// cannot stop the run.
bool terminal_taken(int fd, const termios& original);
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
