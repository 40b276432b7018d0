/*
 * Resolves a path by hand, holding one open directory at a time and a stack of the names still to
 * walk. The constructor fills the stack; to_last() consumes it down to one name, which the caller
 * can then inspect, follow if it is a link, or judge as an output. A followed link puts its
 * target's names on the same stack, so after follow_last() succeeds, to_last() has to run again
 * before the last entry means anything. Failures come back as errno values, except a refusal over
 * ownership, which also leaves its text in refusal_.
 */
#include "host/path_walk.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "host/host.h"
#include "host/retry.h"

namespace velko {
namespace {

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

// O_PATH only locates the entry: it needs no read permission on it, and a FIFO or device met this
// way neither blocks nor reacts.
int open_path(int directory, const char* name, int flags) {
  return retry([&] { return ::openat(directory, name, flags | O_PATH | O_CLOEXEC); });
}

// "nobody (uid 65534)", or the number alone for a user the system has no name for.
std::string user_named(uid_t uid) {
  std::string text;
  passwd entry{};
  passwd* found = nullptr;
  char buffer[1024];
  if (::getpwuid_r(uid, &entry, buffer, sizeof buffer, &found) == 0 && found) {
    text = std::string(found->pw_name) + " ";
  }
  return text + "(uid " + std::to_string(uid) + ")";
}

const char* kind_of(const struct stat& entry) {
  if (S_ISLNK(entry.st_mode)) return "a link";
  if (S_ISFIFO(entry.st_mode)) return "a FIFO";
  if (S_ISCHR(entry.st_mode) || S_ISBLK(entry.st_mode)) return "a device";
  if (S_ISSOCK(entry.st_mode)) return "a socket";
  return "a file";
}

std::string untrusted(const struct stat& entry) {
  return std::string(kind_of(entry)) + " of " + user_named(entry.st_uid) +
         " in a directory others may write";
}

}  // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

// A constructor has no result to give, so a failure to open the root is kept for to_last() to
// report. A relative path leaves directory_ empty, which directory() turns into AT_FDCWD.
PathWalk::PathWalk(std::string_view path, Start& start) : start_(start) {
  if (path.starts_with('/')) start_error_ = go_to_root();
  push(path);
}

int PathWalk::go_to_root() {
  Descriptor root(open_path(AT_FDCWD, "/", O_DIRECTORY));
  if (root.get() < 0) return errno;
  move_to(std::move(root));
  return 0;
}

// "/usr//lib/" gives "usr", "lib" and ".": empty stretches between separators are skipped. At
// least one name is always pushed.
void PathWalk::push(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  // A path that ends in a separator, or is nothing but separators, names a directory: the
  // entry "." of the directory it leads to.
  if (path.empty() || path.ends_with('/')) parts.push_back(".");
  for (auto part = parts.rbegin(); part != parts.rend(); ++part)
    pending_.emplace_back(*part);
}

int PathWalk::to_last() {
  if (start_error_) return start_error_;
  while (pending_.size() > 1) {
    std::string component = std::move(pending_.back());
    // Popped before the step, because a link pushes its target's names into the place this one
    // held.
    pending_.pop_back();
    if (int error = step(component)) return error;
  }
  return 0;
}

int PathWalk::step(const std::string& component) {
  if (component == ".") return 0;
  int flags = component == ".." ? O_DIRECTORY : O_NOFOLLOW;
  Descriptor entry(open_path(directory(), component.c_str(), flags));
  if (entry.get() < 0) return errno;
  if (component == "..") {
    move_to(std::move(entry));
    return 0;
  }
  struct stat status;
  if (::fstat(entry.get(), &status) != 0) return errno;
  if (S_ISLNK(status.st_mode)) return follow(entry, status);
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  move_to(std::move(entry));
  return 0;
}

int PathWalk::look_at_last(struct stat& status) const {
  if (retry([&] { return ::fstatat(directory(), last(), &status, AT_SYMLINK_NOFOLLOW); }) != 0) {
    return errno;
  }
  return 0;
}

int PathWalk::follow_last() {
  Descriptor entry(open_path(directory(), last(), O_NOFOLLOW));
  struct stat link;
  if (entry.get() < 0 || ::fstat(entry.get(), &link) != 0) return errno;
  // The name stays pending here, so a result of 0 lets the caller look at the same entry again.
  if (!S_ISLNK(link.st_mode)) return try_again();
  pending_.pop_back();
  return follow(entry, link);
}

int PathWalk::follow(const Descriptor& entry, const struct stat& link) {
  // Links and retries share this count: the 40th passes, the 41st gives ELOOP.
  if (++links_ > kMaxLinks) return ELOOP;
  // Judged before any move to the root, while directory_ is still the directory that holds the
  // link.
  if (!trusted_owner(link.st_uid) && directory_shared()) {
    refusal_ = untrusted(link);
    return kUntrustedEntry;
  }
  char target[PATH_MAX];
  ssize_t length = ::readlinkat(entry.get(), "", target, sizeof target);
  if (length < 0) return errno;
  // readlinkat cuts a long target short without an error, so a full buffer may hold only part of
  // it.
  if (static_cast<std::size_t>(length) == sizeof target) return ENAMETOOLONG;
  if (length == 0) return ENOENT;
  std::string_view path(target, static_cast<std::size_t>(length));
  if (path.starts_with('/')) {
    if (int error = go_to_root()) return error;
  }
  push(path);
  return 0;
}

int PathWalk::try_again() {
  return ++links_ > kMaxLinks ? ELOOP : 0;
}

void PathWalk::move_to(Descriptor directory) {
  directory_ = std::move(directory);
  // The cached status described the directory just left.
  directory_status_.reset();
}

bool PathWalk::directory_shared() {
  std::optional<struct stat>& status =
      directory_.get() >= 0 ? directory_status_ : start_.working_directory;
  if (!status) {
    struct stat looked;
    // A directory that cannot be looked at is taken for one that others may write.
    if (::fstatat(directory(), "", &looked, AT_EMPTY_PATH) != 0) return true;
    status = looked;
  }
  return !trusted_owner(status->st_uid) || (status->st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

// In a shared directory only a regular file of the run's user or root passes; even that user's own
// FIFO is refused there.
int PathWalk::judge_output(const struct stat& entry) {
  if (S_ISREG(entry.st_mode) && trusted_owner(entry.st_uid)) return 0;
  if (!directory_shared()) return 0;
  refusal_ = untrusted(entry);
  return kUntrustedEntry;
}

}  // namespace velko
