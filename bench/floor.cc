// velko_floor: the fewest host calls that keep everything a user can observe of velko's run
// on a log, and next to no work. It splits LOG as velko does, and makes these calls, each
// written as one line below (a call that must be added is one more line):
//   at start, the user the run acts for (whose links and files it trusts), SIGPIPE and SIGXFSZ
//   ignored (a reader gone or a size limit is an error, not the end of the run), standard
//   output tested for a terminal, the break keys ignored;
//   for each pass, for the log and then the output file: the current directory (and at the
//   first open a look at what standard output is, which no file of the run may be; before the
//   first output's, a look at who may write the working directory, where another user's
//   entries are not trusted), the open of the name as typed, from the working directory and
//   refusing a link in its place (the open answers whether the entry is there), then of the
//   canonical one, then a look at the directory's entries; the output file created first when
//   it is missing; the look at what was opened (and after the first, at what standard error
//   is, which gets nothing when it is a file of the run); the output's lock, which only a
//   writer can take and which keeps a second run off it; a second handle of the file, held to
//   the end so that no other file can take its identity;
//   a read of 512 bytes whenever the last is used up, and one more that finds the end; the cut
//   to length 0 and a write of 512 bytes whenever the output buffer is full and one more byte
//   is to be stored, the rest written out at close, and a look that the output's name still
//   leads to it;
//   standard output gathered and written before each open, at the first line end past 8 KiB
//   and at the end; when the run stops, the error screen, the outputs read back and a look
//   whether the lower one was made (the hint says what the run left), and the cause on
//   standard error.
// Nothing else: no look before an open that answers the same question, no test of standard
// input (only a key wait needs one), nothing put back just before the process ends with it.
// What it leaves out is velko's work: the item rules, the string space, the names' rules.
//
// It knows only logs whose lines are single items (no comma, double quote, blank at either
// end, NUL, byte 26 or lone line feed), named in the current directory by a short name, as the
// benchmark's are; the benchmark checks that it writes what velko writes and makes its calls.
//
// Usage: velko_floor LOG [STOP]
// STOP: the run stops with error 14 once the STOP-th line of both passes has been written, as
// velko does when that line's append to the summary finds the string space full.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <utility>
#include <vector>
#include "runtime/strings/ascii_case.h"

namespace {

constexpr std::size_t kBlock = 512;
constexpr std::size_t kFlushSize = 8 * 1024;
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY;

void write_all(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Standard output as velko's console gathers it.
class Printed {
 public:
  void text(std::string_view bytes) { pending_ += bytes; }
  void line(std::string_view bytes) {
    pending_ += bytes;
    pending_ += "\r\n";
    if (pending_.size() >= kFlushSize) flush();
  }
  void flush() {
    write_all(STDOUT_FILENO, pending_.data(), pending_.size());
    pending_.clear();
  }

 private:
  std::string pending_;
};

// The host calls, one line each.
void ignore(int signal_number) {
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  sigemptyset(&ignored.sa_mask);
  ::sigaction(signal_number, &ignored, nullptr);
}
bool is_terminal(int fd) {
  return ::isatty(fd) == 1;
}
void current_directory() {
  char here[256];  // as velko asks, for a path of the benchmark's length
  if (!::getcwd(here, sizeof here)) std::exit(2);
}
int open_entry(const std::string& path, int access) {
  return ::open(path.c_str(), access | O_NOFOLLOW | kOpenFlags);
}
int open_file(const std::string& path, int access) {
  return ::open(path.c_str(), access | kOpenFlags);
}
void create(const std::string& path) {
  int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | kOpenFlags, 0666);
  if (created >= 0) ::close(created);
}
void look_at(int fd) {
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) std::exit(2);
}
void look_at_working_directory() {
  struct stat st;
  if (::fstatat(AT_FDCWD, "", &st, AT_EMPTY_PATH) != 0) std::exit(2);
}
void look_at_entry(const std::string& path) {
  struct stat st;
  if (::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) std::exit(2);
}
void lock(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  if (::fcntl(fd, F_OFD_SETLK, &whole) != 0) std::exit(2);
}
void hold(int fd) {
  if (::fcntl(fd, F_DUPFD_CLOEXEC, 0) < 0) std::exit(2);
}

// The file `typed`, canonically `canonical`, opened for `access`: the typed spelling when it
// is there, else the canonical one, else an entry of the directory found by its name, else
// the canonical one, created for an output. Standard output is looked at before the first.
int opened(Printed& out, const std::string& typed, const std::string& canonical, int access,
           int& opens) {
  current_directory();  // for the name velko shows; the path needs none
  if (opens == 0) look_at(STDOUT_FILENO);
  out.flush();  // an open may wait
  if (opens == 1) look_at_working_directory();
  int fd = open_entry(typed, access);
  if (fd < 0 && canonical != typed) fd = open_entry(canonical, access);
  if (fd < 0) {
    std::string found = canonical;
    if (DIR* listing = ::opendir(".")) {
      while (dirent* entry = ::readdir(listing)) {
        if (::strcasecmp(entry->d_name, canonical.c_str()) == 0) found = entry->d_name;
      }
      ::closedir(listing);
    }
    if (access == O_WRONLY && found == canonical) create(found);
    fd = open_file(found, access);
  }
  look_at(fd);
  if (opens++ == 0) look_at(STDERR_FILENO);
  if (access == O_WRONLY) lock(fd);
  hold(fd);
  return fd;
}

// An output file through its 512-byte buffer, cut to length 0 at its first write-out.
class OutputFile {
 public:
  OutputFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  void store(std::string_view bytes) {
    while (!bytes.empty()) {
      if (used_ == kBlock) write_out();
      std::size_t run = std::min(kBlock - used_, bytes.size());
      std::memcpy(buffer_ + used_, bytes.data(), run);
      used_ += run;
      bytes.remove_prefix(run);
    }
  }
  void close() {
    write_out();
    look_at_entry(name_);
    ::close(fd_);
  }

 private:
  void write_out() {
    if (std::exchange(truncation_pending_, false)) {
      if (::ftruncate(fd_, 0) != 0) std::exit(2);
    }
    if (used_ > 0) write_all(fd_, buffer_, used_);
    used_ = 0;
  }

  int fd_;
  std::string name_;
  char buffer_[kBlock];
  std::size_t used_ = 0;
  bool truncation_pending_ = true;
};

// The log, read 512 bytes at a time as the lines need them.
class Source {
 public:
  explicit Source(int fd) : fd_(fd) {}
  // The next line, without its CR LF; false at the end of the data.
  bool next_line(std::size_t& start, std::size_t& length) {
    if (at_ == data_.size() && !refill()) return false;
    for (;;) {
      const char* begin = data_.data() + searched_;
      if (auto* lf = static_cast<const char*>(std::memchr(begin, '\n', data_.size() - searched_))) {
        std::size_t end = static_cast<std::size_t>(lf - data_.data());
        start = at_;
        length = end - 1 - at_;
        at_ = searched_ = end + 1;
        return true;
      }
      searched_ = data_.size();
      if (!refill()) {
        start = at_;
        length = data_.size() - at_;
        at_ = data_.size();
        return true;
      }
    }
  }
  std::string_view bytes(std::size_t start, std::size_t length) const {
    return {data_.data() + start, length};
  }
  void close() { ::close(fd_); }

 private:
  bool refill() {
    if (ended_) return false;
    std::size_t old = data_.size();
    data_.resize(old + kBlock);
    ssize_t n;
    do {
      n = ::read(fd_, data_.data() + old, kBlock);
    } while (n < 0 && errno == EINTR);
    data_.resize(old + (n > 0 ? static_cast<std::size_t>(n) : 0));
    ended_ = n <= 0;
    return !ended_;
  }

  int fd_;
  std::string data_;
  std::size_t at_ = 0;
  std::size_t searched_ = 0;
  bool ended_ = false;
};

void print_error_screen(Printed& out) {
  for (const char* line :
       {"An error occured.", "", "Format VELKO [Filename.X]", "     (where X is some number)",
        "     Output:", "          Filename.XU (contains upper case)",
        "          Filename.XD (contains lower case)", "",
        "If problems are encountered, please contact the velko maintainers",
        "through the issue tracker of the velko project.", ""}) {
    out.line(line);
  }
}

int split(const std::string& log, long stop) {
  std::string name = log;
  for (char& c : name)
    c = velko::upper_cased(c);
  Printed out;
  out.line("");
  out.line("Tarnwick");
  out.line("A transfer-log splitter, written by the velko developers");
  out.line("");
  out.text("SCANNING ");
  out.line(name);
  out.line("");

  long written = 0;
  int opens = 0;
  for (char skipped : {'a', 'A'}) {
    std::string suffix = skipped == 'a' ? "U" : "D";
    Source source(opened(out, log, name, O_RDONLY, opens));
    std::string found = name + suffix;  // the benchmark's outputs are there, in capitals
    OutputFile output(opened(out, log + suffix, found, O_WRONLY, opens), found);
    std::vector<std::pair<std::size_t, std::size_t>> summary;
    std::size_t start = 0;
    std::size_t length = 0;
    while (source.next_line(start, length)) {
      std::string_view line = source.bytes(start, length);
      if (!line.empty() && line[0] >= skipped && line[0] <= skipped + 25) continue;
      output.store(line);
      output.store("\r\n");
      if (++written == stop) {
        print_error_screen(out);
        source.close();
        output.close();
        out.flush();
        return 14;
      }
      summary.emplace_back(start, length);
    }
    source.close();
    output.close();
    out.text(name + suffix);
    out.line(":");
    for (auto [at, size] : summary)
      out.line(source.bytes(at, size));
    out.line("");
  }
  out.line("");
  out.line("Conversion complete.");
  out.flush();
  return 0;
}

}  // namespace

// The lines the file `path` holds, read back as velko's hint counts them.
std::size_t lines_in(const std::string& path) {
  int fd = open_entry(path, O_RDONLY);
  look_at(fd);
  std::size_t lines = 0;
  char last = 0;
  char buffer[8192];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    for (ssize_t i = 0; i < got; ++i) {
      lines += buffer[i] == '\n' && last == '\r' ? 1 : 0;
      last = buffer[i];
    }
  }
  ::close(fd);
  return lines;
}
bool exists(const std::string& path) {
  struct stat st;
  return ::fstatat(AT_FDCWD, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string items(std::size_t n) {
  return std::to_string(n) + (n == 1 ? " item" : " items");
}

// What the hint says a stopped run left: the outputs read back, as velko reads them.
std::string left_behind(const std::string& log) {
  std::string upper = log;
  for (char& c : upper)
    c = velko::upper_cased(c);
  std::string lower = upper + "D";
  upper += "U";
  std::size_t in_upper = lines_in(upper);
  if (!exists(lower)) {
    return " (the run stopped in its upper pass: " + upper + " holds only the " + items(in_upper) +
           " written before it stopped, and " + lower + " was not made)";
  }
  return " (" + upper + ", " + items(in_upper) + ", and " + lower + ", " + items(lines_in(lower)) +
         ", are not the log's whole split)";
}

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return 2;
  if (::geteuid() == static_cast<uid_t>(-1)) return 2;  // whose links and files to trust
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGXFSZ, SIG_IGN);
  if (is_terminal(STDOUT_FILENO)) return 2;  // a redirected run only
  ignore(SIGINT);
  ignore(SIGQUIT);
  int status = split(argv[1], argc == 3 ? std::atol(argv[2]) : 0);
  if (status == 14) {
    // velko's line and hint, for a log whose name the shell needs no quotes for.
    std::string log = argv[1];
    std::string cause = "velko: " + log +
                        ": run-time error 14: Out of string space\nvelko: hint: " + log +
                        " is larger than the DOS rules let one run hold" + left_behind(log) +
                        "; split it without their limit: velko --large " + log + "\n";
    write_all(STDERR_FILENO, cause.data(), cause.size());
  }
  return status;
}
