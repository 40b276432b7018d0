// The real binary while something outside it acts: a terminal given to it as its log when a
// signal ends it, and a FIFO output whose reader goes away.

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/pty.h"
#include "support/sleep.h"
#include "velko_process.h"

namespace velko::e2e {
namespace {

using test_support::same_settings;
using test_support::settings_of;
using test_support::sleep_ms;

// A pseudo-terminal that nobody has as a controlling terminal: a terminal device that a run
// can be given by name.
class SpareTerminal {
 public:
  SpareTerminal() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    path_ = ::ptsname(master_);
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~SpareTerminal() {
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
  }
  SpareTerminal(const SpareTerminal&) = delete;
  SpareTerminal& operator=(const SpareTerminal&) = delete;

  bool opened() const { return slave_ >= 0; }
  const std::string& path() const { return path_; }
  // Its settings, as whoever opens it next finds them.
  termios settings() const { return settings_of(slave_); }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// A terminal named as the log is switched to raw transfer while the run reads it; a signal
// that ends the run puts its settings back, as the run's own end would.
TEST(FromOutside, AnEndingSignalPutsBackATerminalOpenedAsTheLog) {
  SpareTerminal terminal;
  if (!terminal.opened()) GTEST_SKIP() << "no pseudo-terminal to be had here";
  termios before = terminal.settings();
  for (int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    ScratchDirectory dir;
    ASSERT_EQ(::symlink(terminal.path().c_str(), (dir / "LOG.1").c_str()), 0);
    StartedRun run(dir.path(), {"LOG.1"}, dir / "out", dir / "err");
    bool raw = false;
    for (int i = 0; i < 500 && !raw; ++i, sleep_ms(10))
      raw = (terminal.settings().c_lflag & ICANON) == 0;
    ASSERT_TRUE(raw) << "the run never took the terminal for its log";
    sleep_ms(100);  // reading it, waiting for a byte
    ::kill(run.pid(), signal_number);
    EXPECT_EQ(run.wait(), -signal_number);
    EXPECT_TRUE(same_settings(terminal.settings(), before)) << "the terminal is left raw";
  }
}

// A FIFO output whose reader has gone takes nothing more, ever: the run ends with a device
// error at the first write that finds it gone, and the source is left as it was.
TEST(FromOutside, AFifoOutputWhoseReaderLeavesEndsWithADeviceError) {
  ScratchDirectory dir;
  std::string log;
  for (int i = 0; i < 150; ++i)
    log += "Z " + std::to_string(i) + " " + std::string(90, 'x') + "\r\n";
  dir.write("LOG.1", log);
  ASSERT_EQ(::mkfifo((dir / "LOG.1U").c_str(), 0600), 0);
  // The reader is there before the run opens the FIFO, and holds far less than the upper
  // items: the run fills it and waits for room, or writes after the reader left.
  int reader = ::open((dir / "LOG.1U").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ::fcntl(reader, F_SETPIPE_SZ, 4096);
  StartedRun run(dir.path(), {"LOG.1"}, dir / "out", dir / "err");
  char first[512];
  ssize_t got = -1;
  for (int i = 0; i < 500 && got <= 0; ++i, sleep_ms(10))
    got = ::read(reader, first, sizeof first);
  ASSERT_GT(got, 0) << "the run never wrote the upper file";
  EXPECT_EQ(std::string(first, 2), "Z ");
  ::close(reader);
  EXPECT_EQ(run.wait(), 57);
  EXPECT_EQ(dir.read("err"),
            std::string("velko: LOG.1U: run-time error 57: Device I/O error (Broken pipe)\n"));
  EXPECT_EQ(dir.read("LOG.1"), log);
}

}  // namespace
}  // namespace velko::e2e
