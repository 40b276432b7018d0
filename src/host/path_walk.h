#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velko {

// A file descriptor that is closed when it goes; -1 holds none.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept;
  ~Descriptor();

  int get() const { return fd_; }

 private:
  int fd_ = -1;
};

// How the Linux host finds what a path names: one component at a time, each opened from the
// descriptor of the directory before it, a relative path from the working directory's own.
// Nothing swapped on the way can send the run elsewhere: no path is ever handed to the system
// whole, so a directory replaced by a link between two opens is met as that link.
//
// A symbolic link on the way is followed only when the user the run acts for can trust it: it
// is that user's or root's, or its directory is one that nobody else may write. Otherwise
// someone else may have planted it, to lead a run of root's into any file root may read or
// write. The link judged is the link followed: it is opened itself (O_PATH | O_NOFOLLOW), and
// its owner and its target are read from that descriptor.
class PathWalk {
 public:
  // What walks share: the user the run acts for, and what the working directory is, once a
  // walk has looked (only its owner or root can change who may write it, and another owner
  // makes it shared whatever its mode).
  struct Start {
    uid_t user;
    std::optional<struct stat> working_directory;
  };

  PathWalk(std::string_view path, Start& start);

  // Walks to the directory that holds the path's last entry, following every link before it.
  // Answers 0, an errno, or kUntrustedEntry (host.h) with refusal() saying why.
  int to_last();
  // The directory reached: a descriptor, or AT_FDCWD.
  int directory() const { return directory_.get() >= 0 ? directory_.get() : AT_FDCWD; }
  // The last entry's name in directory(); "." for a path that ends in a separator.
  const char* last() const { return pending_.back().c_str(); }
  // Looks at the last entry itself, a link not followed: 0 or an errno.
  int look_at_last(struct stat& status) const;
  // The last entry, met as a symbolic link, is opened itself (O_PATH | O_NOFOLLOW) and judged,
  // and its target takes its place; to_last() goes on from there. An entry that is no link any
  // more changed under the walk, and is met again (try_again). Answers as to_last() does.
  int follow_last();
  // Counts one more try at the last entry, which changed under the walk; ELOOP after as many
  // as a path may have links.
  int try_again();
  // Whether someone other than the run's user and root may make or replace entries in
  // directory(): another user owns it, or its group or others may write it.
  bool directory_shared();
  // Refuses `entry`, an existing file in a shared directory() that the run would write: one of
  // another user's, or a FIFO or device that could hang the run or take its lines. Answers 0
  // or kUntrustedEntry.
  int judge_output(const struct stat& entry);

  const std::string& refusal() const { return refusal_; }

 private:
  // Puts `path`'s components in front of those still to walk.
  void push(std::string_view path);
  int go_to_root();
  int step(const std::string& component);
  int follow(const Descriptor& entry, const struct stat& link);
  void move_to(Descriptor directory);
  bool trusted_owner(uid_t owner) const { return owner == start_.user || owner == 0; }

  Start& start_;
  Descriptor directory_;
  std::optional<struct stat> directory_status_;
  std::vector<std::string> pending_;  // still to walk, the next one last
  int links_ = 0;
  int start_error_ = 0;
  std::string refusal_;
};

}  // namespace velko
