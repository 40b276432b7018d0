/*
 * Opens a FIFO from the writing side by retrying a non-blocking open until a reader or the
 * deadline comes, and feeds it with a single write.
 */
#include "support/fifo.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "support/sleep.h"

namespace velko::test_support {

int open_fifo_for_writing(const std::string& path, int deadline_ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(deadline_ms);
  for (;;) {
    // Without a reader, a non-blocking open for writing fails with ENXIO instead of waiting.
    int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // With the flag cleared, a later write waits for room in the pipe instead of failing with
    // EAGAIN.
    if (fd >= 0) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      return fd;
    }
    // ENXIO alone is worth another try; a missing path fails at once.
    if (errno != ENXIO || std::chrono::steady_clock::now() >= deadline) return -1;
    sleep_ms(5);
  }
}

bool feed_fifo(const std::string& path, std::string_view bytes, int deadline_ms) {
  int fd = open_fifo_for_writing(path, deadline_ms);
  if (fd < 0) return false;
  ssize_t written = ::write(fd, bytes.data(), bytes.size());
  ::close(fd);
  return written == static_cast<ssize_t>(bytes.size());
}

}  // namespace velko::test_support
