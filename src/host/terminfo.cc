#include "host/terminfo.h"

#include <curses.h>
#include <dlfcn.h>
#include <term.h>

namespace velko::terminfo {
namespace {

// libtinfo is loaded the first time a terminal needs its entry, not at every start: a run
// with its output redirected never reads terminfo, and loading the library would cost it a
// tenth of its time. The package depends on the library all the same.
struct Library {
  decltype(&::setupterm) setupterm = nullptr;
  decltype(&::set_curterm) set_curterm = nullptr;
  decltype(&::del_curterm) del_curterm = nullptr;
  decltype(&::tigetstr) tigetstr = nullptr;
  decltype(&::tigetnum) tigetnum = nullptr;
  decltype(&::tigetflag) tigetflag = nullptr;
  decltype(&::tiparm) tiparm = nullptr;
};

template <class Function>
bool resolve(void* handle, const char* name, Function& function) {
  function = reinterpret_cast<Function>(::dlsym(handle, name));
  return function != nullptr;
}

Library loaded_library() {
  Library library;
  // Its own calls are bound as they are first made, as at an ordinary start.
  void* handle = ::dlopen(VELKO_TINFO_SONAME, RTLD_LAZY | RTLD_LOCAL);
  if (!handle) return library;
  bool all = resolve(handle, "setupterm", library.setupterm) &&
             resolve(handle, "set_curterm", library.set_curterm) &&
             resolve(handle, "del_curterm", library.del_curterm) &&
             resolve(handle, "tigetstr", library.tigetstr) &&
             resolve(handle, "tigetnum", library.tigetnum) &&
             resolve(handle, "tigetflag", library.tigetflag) &&
             resolve(handle, "tiparm", library.tiparm);
  if (!all) return {};
  return library;  // kept loaded for the life of the process, as a linked library would be
}

// The library as loaded once for the process; every entry null when it cannot be loaded. It
// never changes after that first call.
const Library& library() {
  static const Library loaded = loaded_library();
  return loaded;
}

}  // namespace

bool load(int fd, const char* name) {
  const Library& tinfo = library();
  if (!tinfo.setupterm) return false;  // a terminal without its entry: ANSI codes
  int status = 0;
  return tinfo.setupterm(name, fd, &status) == OK;
}

void unload() {
  const Library& tinfo = library();
  tinfo.del_curterm(tinfo.set_curterm(nullptr));
}

std::string text(const char* name) {
  char* value = library().tigetstr(name);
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
  return library().tigetnum(name);
}

bool flag(const char* name) {
  return library().tigetflag(name) > 0;
}

std::string with(const std::string& capability, long first, long second) {
  if (capability.empty()) return {};
  char* filled = library().tiparm(capability.c_str(), first, second);
  return filled ? filled : "";
}

}  // namespace velko::terminfo
