#pragma once

#include <termios.h>

#include <string_view>

// What a handler of a fatal signal must reach to put the terminal back before the process
// dies: the one piece of state in the program that is global, because a handler can reach
// nothing else.
namespace velko::signal_restore {

// Handles SIGTERM and SIGHUP for the rest of the run: writes the restore bytes, puts the
// terminal's settings back, and dies of the signal with its own disposition.
void install();
// The bytes that put the terminal's display state back ("" for none).
void set_bytes(std::string_view bytes);
// The settings of terminal `fd` were changed from `saved`, which a handler must put back;
// and they were put back.
void settings_changed(int fd, const termios& saved);
void settings_restored();

}  // namespace velko::signal_restore
