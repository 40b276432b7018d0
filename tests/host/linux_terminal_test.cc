// The Linux host's terminal calls on a real pseudo-terminal: a child process holds it as its
// controlling terminal, as velko does under a shell, and the test plays the terminal, typing
// keys and answering queries.

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/linux_host.h"
#include "runtime/console/cursor_reply.h"
#include "support/fifo.h"
#include "support/pty.h"
#include "support/sleep.h"

namespace velko {
namespace {

using test_support::same_settings;
using test_support::settings_of;
using test_support::sleep_ms;

using test_support::Pty;
namespace fs = std::filesystem;

char kProgram[] = "velko";
char* kArgv[] = {kProgram, nullptr};

// In the child: a line for the test to read (the terminal makes its line feed CR LF).
void say(const std::string& line) {
  std::string text = line + "\r\n";
  ssize_t ignored = ::write(STDOUT_FILENO, text.data(), text.size());
  (void)ignored;
}

// `bytes` with control bytes spelled out, for a line of the child's.
std::string spelled(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

// In the child, once the terminal is given back: what is left in its input.
std::string left_in_input() {
  termios t = settings_of(STDIN_FILENO);
  t.c_lflag &= ~ICANON;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 2;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &t);
  std::string left;
  char chunk[64];
  for (ssize_t n; (n = ::read(STDIN_FILENO, chunk, sizeof chunk)) > 0;)
    left.append(chunk, static_cast<std::size_t>(n));
  return left;
}

// In the child: waits until `count` bytes wait in the input.
void wait_for_input(std::size_t count) {
  for (int i = 0; i < 200; ++i) {
    int waiting = 0;
    if (::ioctl(STDIN_FILENO, FIONREAD, &waiting) == 0 && waiting >= static_cast<int>(count)) {
      return;
    }
    sleep_ms(10);
  }
}

// Whether the child has written `text`; if not, all that it wrote, spelled out.
testing::AssertionResult said(const Pty& pty, const std::string& text) {
  if (pty.output().find(text) != std::string::npos) return testing::AssertionSuccess();
  return testing::AssertionFailure() << spelled(text) << " not among " << spelled(pty.output());
}

TEST(LinuxTerminal, IsTakenForTheRunAndGivenBackExactly) {
  Pty pty;
  termios before = settings_of(pty.terminal());
  pty.start([] {
    LinuxHost host(1, kArgv);
    host.take_terminal();
    termios t = settings_of(STDIN_FILENO);
    bool quiet = (t.c_lflag & ECHO) == 0 && (t.c_lflag & ICANON) &&
                 t.c_cc[VINTR] == _POSIX_VDISABLE && t.c_cc[VQUIT] == _POSIX_VDISABLE &&
                 (t.c_lflag & ISIG) && (t.c_lflag & NOFLSH);
    host.give_terminal_back();
    return quiet ? 0 : 1;
  });
  EXPECT_EQ(pty.wait(), 0) << "no echo and no break keys while taken, line editing kept";
  EXPECT_TRUE(same_settings(before, settings_of(pty.terminal())));
}

TEST(LinuxTerminal, TheCursorQueryKeepsEveryKeyThatIsNotItsAnswer) {
  struct {
    const char* what;
    std::string ahead;   // typed before the query
    std::string answer;  // what the terminal sends after the query, at once
    int answer_after_ms;
    std::string expected;  // what ask_terminal returns
    std::string left;      // what the shell reads afterwards
  } const rows[] = {
      {"an answer", "", "\033[7;9R", 0, "\033[7;9R", ""},
      {"keys typed ahead, an R among them", "xR\033[A", "\033[7;9R", 0, "\033[7;9R", "xR\033[A"},
      // Line editing is on: what goes back is what the kernel made of the keys, the end of
      // file that Ctrl-D typed included (a NUL once line editing is off, as for any reader).
      {"keys typed ahead, edited and ended by Ctrl-D",
       "abX\x7f"
       "c\x04"
       "de",
       "\033[7;9R", 0, "\033[7;9R", std::string("abc\0de", 6)},
      // An R typed is a key like any other: it ends no line, and the keys after it edit it
      // and end its line as they would without the run.
      {"a line typed ahead that ends in R, ended by Ctrl-D", "catR\x04", "\033[7;9R", 0,
       "\033[7;9R", std::string("catR\0", 5)},
      {"an R typed during the wait, then Backspace", "",
       "echo FOOR\x7f"
       "D\033[7;9R",
       0, "\033[7;9R", "echo FOOD"},
      {"a line typed during the wait that ends in R, ended by Ctrl-D", "", "notesR\x04\033[7;9R", 0,
       "\033[7;9R", std::string("notesR\0", 7)},
      {"a key typed after the answer", "", "\033[3;1Rq", 0, "\033[3;1R", "q"},
      {"a half answer", "", "\033[3;", 0, "", "\033[3;"},
      {"an answer too late, taken out at the end", "k", "\033[4;2Rz", 400, "", "kz"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Pty pty;
    std::size_t ahead = row.ahead.size();
    pty.start([ahead] {
      LinuxHost host(1, kArgv);
      host.take_terminal();
      say("ready");
      wait_for_input(ahead);
      termios taken = settings_of(STDIN_FILENO);
      std::string answer = host.ask_terminal("\033[6n", find_cursor_reply, 200);
      say("answer:" + spelled(answer));
      // The run's own settings again, its signal keys, erase and kill among them.
      if (!same_settings(settings_of(STDIN_FILENO), taken)) say("settings changed");
      sleep_ms(400);
      host.give_terminal_back();
      say("left:" + spelled(left_in_input()));
      return 0;
    });
    ASSERT_TRUE(pty.wait_for("ready"));
    pty.type(row.ahead);
    ASSERT_TRUE(pty.wait_for("\033[6n"));
    sleep_ms(row.answer_after_ms);
    pty.type(row.answer);
    EXPECT_EQ(pty.wait(), 0);
    EXPECT_TRUE(said(pty, "answer:" + spelled(row.expected) + "\r"));
    EXPECT_TRUE(said(pty, "left:" + spelled(row.left) + "\r"));
    EXPECT_EQ(pty.output().find("settings changed"), std::string::npos);
  }
}

// The answer comes while the query is still being written (the terminal's output held by
// Ctrl-S until the answer is in): it is read at once, not after the whole wait.
TEST(LinuxTerminal, AnAnswerThatComesAsTheQueryGoesOutIsReadAtOnce) {
  Pty pty;
  pty.start([] {
    LinuxHost host(1, kArgv);
    host.take_terminal();
    say("ready");
    sleep_ms(200);  // Ctrl-S holds the terminal's output from here on
    auto start = std::chrono::steady_clock::now();
    std::string answer = host.ask_terminal("\033[6n", find_cursor_reply, 5000);
    auto took = std::chrono::steady_clock::now() - start;
    host.give_terminal_back();
    bool at_once = took < std::chrono::milliseconds(3000);
    say("answer:" + spelled(answer) + (at_once ? " at once" : " after the whole wait"));
    return 0;
  });
  ASSERT_TRUE(pty.wait_for("ready"));
  pty.type("\x13");
  sleep_ms(500);  // the run writes its query, and waits for the terminal to take it
  pty.type("\033[7;9R");
  sleep_ms(50);
  pty.type("\x11");
  EXPECT_EQ(pty.wait(), 0);
  EXPECT_TRUE(said(pty, "answer:\\x1b[7;9R at once"));
}

// Where the kernel refuses TIOCSTI (a seccomp filter makes it so here), whatever is read from
// the terminal is lost: it is not asked at all, keys typed ahead or not.
TEST(LinuxTerminal, WhereKeysCannotGoBackTheTerminalIsNotAsked) {
  for (std::string ahead : {"ab\r", ""}) {
    SCOPED_TRACE("typed ahead: " + spelled(ahead));
    Pty pty;
    std::size_t count = ahead.size();
    pty.start([count] {
      if (std::string why = test_support::refuse_key_injection(); !why.empty()) {
        say("skip:" + why);
        return 77;
      }
      LinuxHost host(1, kArgv);
      host.take_terminal();
      say("ready");
      wait_for_input(count);
      std::string answer = host.ask_terminal("\033[6n", find_cursor_reply, 200);
      host.give_terminal_back();
      say("answer:" + spelled(answer) + " left:" + spelled(left_in_input()));
      return 0;
    });
    ASSERT_TRUE(pty.wait_for("ready") || pty.wait_for("skip:")) << spelled(pty.output());
    pty.type(ahead);
    int status = pty.wait();
    if (status == 77) GTEST_SKIP() << pty.output();
    EXPECT_EQ(status, 0);
    EXPECT_EQ(pty.output().find("\033[6n"), std::string::npos) << "not asked";
    std::string left = ahead.empty() ? "" : "ab\n";  // as the line's end is read
    EXPECT_TRUE(said(pty, "answer: left:" + spelled(left) + "\r"));
  }
}

TEST(LinuxTerminal, TheKeyWaitEndsOnAnyKeyAndReadsItWhole) {
  struct {
    const char* what;
    std::string keys;
    std::string left;
  } const rows[] = {
      {"a letter", "a", ""},
      {"an arrow", "\033[A", ""},
      {"an arrow, then a letter", "\033[Aq", "q"},
      {"a function key", "\033[15~", ""},
      {"F1 as SS3", "\033OP", ""},
      {"a lone escape", "\033", ""},
      {"Ctrl-S", "\x13", ""},
      {"Ctrl-Q", "\x11", ""},
      {"Ctrl-C", "\x03", ""},
      {"Ctrl-Z", "\x1a", ""},
      {"a UTF-8 letter", "\xC3\xA9", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Pty pty;
    termios before = settings_of(pty.terminal());
    pty.start([] {
      LinuxHost host(1, kArgv);
      host.take_terminal();
      say("ready");
      host.wait_for_key(50);
      say("waited");
      host.give_terminal_back();
      say("left:" + spelled(left_in_input()));
      return 0;
    });
    ASSERT_TRUE(pty.wait_for("ready"));
    sleep_ms(300);  // past the pause, which throws away what was typed before it
    pty.type(row.keys);
    EXPECT_TRUE(pty.wait_for("waited", 3000)) << "the key ends the wait";
    EXPECT_EQ(pty.wait(), 0);
    EXPECT_TRUE(said(pty, "left:" + spelled(row.left) + "\r"));
    // The key wait's own settings are gone again; left_in_input changed only ICANON, VMIN
    // and VTIME.
    termios after = settings_of(pty.terminal());
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_lflag | ICANON, before.c_lflag);
  }
}

TEST(LinuxTerminal, ANonBlockingStandardOutputLosesNothing) {
  Pty pty;
  static constexpr std::size_t kBytes = 200000;
  pty.start([] {
    LinuxHost host(1, kArgv);
    ::fcntl(STDOUT_FILENO, F_SETFL, ::fcntl(STDOUT_FILENO, F_GETFL) | O_NONBLOCK);
    host.write_standard_output(std::string(kBytes, 'x') + "END");
    return 0;
  });
  sleep_ms(300);  // the terminal falls behind: the writes would fail with EAGAIN
  ASSERT_TRUE(pty.wait_for("END", 10000));
  EXPECT_EQ(pty.wait(), 0);
  EXPECT_EQ(pty.output(), std::string(kBytes, 'x') + "END");
}

TEST(LinuxTerminal, ATerminalOpenedAsAFileIsRawUntilItIsClosed) {
  Pty pty;
  termios before = settings_of(pty.terminal());
  pty.start([] {
    LinuxHost host(1, kArgv);
    HostResult<HostHandle> tty = host.open_file(::ttyname(STDIN_FILENO), HostAccess::write);
    if (!tty.ok() || !host.file_info(tty.value).value.is_terminal) return 1;
    if (!host.switch_to_raw_mode(tty.value).ok()) return 2;
    termios raw = settings_of(STDIN_FILENO);
    if (raw.c_lflag & (ICANON | ECHO | ISIG) || raw.c_oflag & OPOST) return 3;
    return host.close_file(tty.value).ok() ? 0 : 4;
  });
  EXPECT_EQ(pty.wait(), 0);
  EXPECT_TRUE(same_settings(before, settings_of(pty.terminal())));
}

// In the child: takes the terminal, a second time too should `twice`, with "<restored>" for
// its restore, says "ready" and waits for the signal that ends it.
[[noreturn]] int hold_the_terminal(bool twice = false) {
  LinuxHost host(1, kArgv);
  host.take_terminal();
  if (twice) {
    host.give_terminal_back();
    host.take_terminal();
  }
  host.set_terminal_restore("<restored>");
  say("ready");
  for (;;)
    ::pause();
}

// Every signal that ends a process ends the run with the terminal given back, the first and
// the last real-time signal among them; and so does one that comes after the terminal has
// been taken a second time, whose handler must still hand on to the caller's disposition.
TEST(LinuxTerminal, AnEndingSignalGivesTheTerminalBackAndEndsTheRun) {
  struct {
    const char* what;
    int signal_number;
    bool taken_twice;
  } const rows[] = {
      {"SIGTERM", SIGTERM, false},
      {"SIGHUP", SIGHUP, false},
      {"the first real-time signal", SIGRTMIN, false},
      {"the last real-time signal", SIGRTMAX, false},
      {"SIGTERM, the terminal taken twice", SIGTERM, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    Pty pty;
    termios before = settings_of(pty.terminal());
    bool twice = row.taken_twice;
    pty.start([twice] { return hold_the_terminal(twice); });
    ASSERT_TRUE(pty.wait_for("ready"));
    ::kill(pty.pid(), row.signal_number);
    EXPECT_EQ(pty.wait(3000), -row.signal_number);
    EXPECT_TRUE(said(pty, "ready\r\r\n<restored>"));
    EXPECT_TRUE(same_settings(before, settings_of(pty.terminal())));
  }
}

// Output that Ctrl-S has stopped does not hold an ending signal's restore back: the run ends
// at once, with the terminal given back.
TEST(LinuxTerminal, AnEndingSignalWhileCtrlSHoldsTheOutputEndsTheRunAtOnce) {
  Pty pty;
  termios before = settings_of(pty.terminal());
  pty.start([] { return hold_the_terminal(); });
  ASSERT_TRUE(pty.wait_for("ready"));
  pty.type("\x13");
  sleep_ms(100);
  ::kill(pty.pid(), SIGTERM);
  EXPECT_EQ(pty.wait(3000), -SIGTERM) << "ended without Ctrl-Q";
  EXPECT_TRUE(said(pty, "<restored>"));
  EXPECT_TRUE(same_settings(before, settings_of(pty.terminal())));
}

// A signal that the caller ignores stays ignored: SIGTSTP, whose key is then off while the run
// has the terminal, and SIGHUP, as nohup leaves it. Raised, neither gives the terminal back,
// nor stops or ends the run.
TEST(LinuxTerminal, ASignalTheCallerIgnoresStaysIgnored) {
  for (int signal_number : {SIGTSTP, SIGHUP}) {
    SCOPED_TRACE(::strsignal(signal_number));
    Pty pty;
    pty.start([signal_number] {
      ::signal(signal_number, SIG_IGN);
      LinuxHost host(1, kArgv);
      host.take_terminal();
      termios taken = settings_of(STDIN_FILENO);
      if (signal_number == SIGTSTP && taken.c_cc[VSUSP] != _POSIX_VDISABLE) return 1;
      ::raise(signal_number);
      if (!same_settings(settings_of(STDIN_FILENO), taken)) return 2;
      if (host.terminal_events().continued) return 3;
      host.give_terminal_back();
      return 0;
    });
    EXPECT_EQ(pty.wait(), 0);
  }
}

TEST(LinuxTerminal, ASuspendGivesTheTerminalBackAndTheRunTakesItAgain) {
  Pty pty;
  pty.start([] {
    LinuxHost host(1, kArgv);
    termios original = settings_of(STDIN_FILENO);
    host.take_terminal();
    termios taken = settings_of(STDIN_FILENO);
    host.set_terminal_restore("<restored>");
    // No shell waits to continue this process group, so the kernel does not stop it: the
    // run goes on at once, as after fg.
    ::raise(SIGTSTP);
    if (!same_settings(settings_of(STDIN_FILENO), original)) return 1;
    if (!host.terminal_events().continued) return 2;
    if (!same_settings(settings_of(STDIN_FILENO), taken)) return 3;
    host.give_terminal_back();
    return 0;
  });
  EXPECT_EQ(pty.wait(), 0);
  EXPECT_TRUE(said(pty, "<restored>"));
}

TEST(LinuxTerminal, AResizeIsNoted) {
  Pty pty;
  pty.start([] {
    LinuxHost host(1, kArgv);
    host.take_terminal();
    say("ready");
    for (int i = 0; i < 200 && !host.terminal_events().resized; ++i)
      sleep_ms(10);
    TerminalSize size = host.terminal_size();
    host.give_terminal_back();
    return size.columns == 100 && size.rows == 30 ? 0 : 1;
  });
  ASSERT_TRUE(pty.wait_for("ready"));
  winsize size{};
  size.ws_col = 100;
  size.ws_row = 30;
  ::ioctl(pty.terminal(), TIOCSWINSZ, &size);
  EXPECT_EQ(pty.wait(), 0);
}

// Counts how often the host has held output written out.
struct Counted final : HeldOutput {
  int times = 0;
  void write_out() override { ++times; }
};

TEST(LinuxTerminal, AWaitThatASignalWakesWritesHeldOutputOutAgain) {
  Pty pty;
  fs::path fifo = fs::temp_directory_path() / ("velko-fifo-" + std::to_string(::getpid()));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  pty.start([&fifo] {
    LinuxHost host(1, kArgv);
    Counted held;
    host.hold_output(&held);
    host.take_terminal();
    say("ready");
    HostResult<HostHandle> in = host.open_file(fifo.string(), HostAccess::read);  // waits
    say("opened after " + std::to_string(held.times));
    host.give_terminal_back();
    return in.ok() ? 0 : 1;
  });
  ASSERT_TRUE(pty.wait_for("ready"));
  sleep_ms(200);
  winsize size{};
  size.ws_col = 90;
  size.ws_row = 20;
  ::ioctl(pty.terminal(), TIOCSWINSZ, &size);  // SIGWINCH while the open waits
  sleep_ms(200);
  int writer = test_support::open_fifo_for_writing(fifo);
  EXPECT_GE(writer, 0) << "the open never came";
  EXPECT_EQ(pty.wait(), 0);
  ::close(writer);
  fs::remove(fifo);
  EXPECT_TRUE(said(pty, "opened after 2"));
}

TEST(LinuxTerminal, AFileSizeLimitFailsTheWriteInsteadOfEndingTheRun) {
  Pty pty;
  fs::path file = fs::temp_directory_path() / ("velko-limit-" + std::to_string(::getpid()));
  pty.start([&file] {
    LinuxHost host(1, kArgv);
    rlimit limit{10, 10};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    HostResult<HostHandle> out = host.create_file(file.string(), 0600);
    HostResult<std::size_t> write = host.write_file(out.value, std::string(100, 'x').data(), 100);
    return write.value == 10 && write.error == EFBIG ? 0 : 1;
  });
  EXPECT_EQ(pty.wait(), 0) << "the run ends normally, not by SIGXFSZ";
  fs::remove(file);
}

}  // namespace
}  // namespace velko
