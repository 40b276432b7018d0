#include "host/terminfo.h"

#include <curses.h>
#include <term.h>

namespace velko::terminfo {

// libtinfo is linked in: a run with its output redirected maps it, and never calls it, so
// never reads the terminal's entry.
bool load(int fd, const char* name) {
  int status = 0;
  return ::setupterm(name, fd, &status) == OK;  // false: a terminal without its entry
}

void unload() {
  ::del_curterm(::set_curterm(nullptr));
}

std::string text(const char* name) {
  char* value = ::tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  // Padding ("$<5>") is for the terminal driver's delay loop, not for the terminal.
  std::string out;
  for (const char* p = value; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      while (*p && *p != '>')
        ++p;
      if (!*p) break;
      continue;
    }
    out += *p;
  }
  return out;
}

int number(const char* name) {
  return ::tigetnum(name);
}

bool flag(const char* name) {
  return ::tigetflag(name) > 0;
}

std::string with(const std::string& capability, long first, long second) {
  if (capability.empty()) return {};
  char* filled = ::tiparm(capability.c_str(), first, second);
  return filled ? filled : "";
}

}  // namespace velko::terminfo
