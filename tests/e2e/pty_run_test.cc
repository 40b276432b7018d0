// The real binary on a pseudo-terminal that the test plays: it answers the cursor query late
// or too late, falls behind as a slow terminal on a non-blocking line does, and shows a log's
// bytes under TERM=dumb and in a locale that is not UTF-8. What the terminal shows is read
// from a real terminal emulator fed with everything velko wrote.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/both_passes.h"
#include "support/emulated_terminal.h"
#include "support/fifo.h"
#include "support/pty.h"
#include "support/sleep.h"
#include "support/velko_binary.h"
#include "velko_process.h"

namespace velko::e2e {
namespace {

using test_support::feed_both_passes;
using test_support::kLog;
using test_support::kReportLeftOver;
using test_support::kVelko;
using test_support::Pty;
using test_support::same_settings;
using test_support::settings_of;
using test_support::sleep_ms;
using test_support::TerminalEmulator;

// A script that runs the shell command `run`, then reports its status and, should
// `read_what_is_left`, in hex what it left in the terminal's input for the next reader.
std::string reporting(const std::string& run, bool read_what_is_left = true) {
  std::string script = run + "; echo \"@@status $?\"";
  if (read_what_is_left) {
    script += "; " + std::string(kReportLeftOver);
  }
  return script;
}

// Runs `run`, velko on LOG.1 unless told otherwise, in `dir` under sh on `pty`, reporting as
// `reporting` does.
void start(Pty& pty, const ScratchDirectory& dir, const std::vector<std::string>& environment,
           bool read_what_is_left = true, const std::string& run = kVelko + " LOG.1") {
  pty.start_program({"/bin/sh", "-c", reporting(run, read_what_is_left)}, environment, dir.path());
}

// What velko wrote: everything before the script's report.
std::string written(const Pty& pty) {
  return pty.output().substr(0, pty.output().find("@@status"));
}

// The terminal as velko left it.
std::vector<std::string> screen_of(const Pty& pty, int rows = 25) {
  TerminalEmulator terminal(80, rows);
  terminal.feed(written(pty));
  std::vector<std::string> shown;
  for (int r = 1; r <= rows; ++r)
    shown.push_back(terminal.row_text(r));
  return shown;
}

int row_of(const std::vector<std::string>& screen, const std::string& text) {
  for (std::size_t r = 0; r < screen.size(); ++r) {
    if (screen[r] == text) return static_cast<int>(r) + 1;
  }
  return 0;
}

const std::vector<std::string> kXterm = {"TERM=xterm-256color", "LC_ALL=C.UTF-8"};
const std::vector<std::string> kDumb = {"TERM=dumb", "LC_ALL=C.UTF-8"};

// Sends signal `name` to the velko that the shell `shell` runs.
void run_velko_signal(const std::string& name, pid_t shell) {
  std::string command = "pkill -" + name + " -x -P " + std::to_string(shell) + " velko";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

const std::vector<std::string> kUnknown = {"TERM=no-such-terminal", "LC_ALL=C.UTF-8"};

// An answer slower than a local terminal's, from a terminal of a known kind and from one of
// unknown kind, is well within the wait.
TEST(PtyRun, AnAnswerFromASlowLinkIsWaitedFor) {
  struct {
    const char* what;
    const std::vector<std::string>& environment;
    int answer_after_ms;
  } const rows[] = {
      {"xterm", kXterm, 400},
      {"a terminal of unknown kind", kUnknown, 500},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ScratchDirectory dir;
    dir.write("LOG.1", kLog);
    Pty pty;
    start(pty, dir, row.environment);
    ASSERT_TRUE(pty.wait_for("\033[6n"));
    sleep_ms(row.answer_after_ms);
    pty.type("\033[5;1R");
    EXPECT_EQ(pty.wait(), 0);
    EXPECT_EQ(row_of(screen_of(pty), "Tarnwick"), 6) << "drawn from row 5, where the cursor was";
    EXPECT_EQ(left_over(pty), "");
  }
}

TEST(PtyRun, AnAnswerTooLateIsNeitherShownNorLeftForTheShell) {
  ScratchDirectory dir;
  ASSERT_EQ(::mkfifo((dir / "LOG.1").c_str(), 0600), 0);
  Pty pty;
  start(pty, dir, kXterm);
  ASSERT_TRUE(pty.wait_for("\033[6n"));
  // The run has given up waiting and shows its banner from the last row; the answer comes
  // while it waits for its log, and a key after it.
  ASSERT_TRUE(pty.wait_for("SCANNING", 3000));
  sleep_ms(500);
  pty.type("\033[5;1R");
  sleep_ms(100);
  pty.type("k");
  feed_both_passes(dir / "LOG.1");
  EXPECT_EQ(pty.wait(), 0);
  auto screen = screen_of(pty);
  // Drawn from the window's bottom row, as for a terminal that does not answer: its last line
  // scrolled up above the cursor.
  EXPECT_EQ(row_of(screen, "Conversion complete."), 23);
  for (const std::string& row : screen)
    EXPECT_EQ(row.find("R"), std::string::npos) << "no answer on the screen: " << row;
  EXPECT_EQ(left_over(pty), "k");
}

// The run that asked reaches its key-wait prompt before the answer comes: the answer is not
// the key, and the run waits on for one.
TEST(PtyRun, AnAnswerAtTheKeyWaitIsNotTheKey) {
  ScratchDirectory dir;
  dir.write("LOG.1", "A\r\nz, ");  // the ending's write-out finds the file-size limit
  Pty pty;
  start(pty, dir, kXterm, true, "(ulimit -f 0; exec " + kVelko + " LOG.1)");
  ASSERT_TRUE(pty.wait_for("\033[6n"));
  // The cursor query goes unanswered: the prompt comes after its time-out, the ending and the
  // report, later on a loaded machine.
  ASSERT_TRUE(pty.wait_for("Hit any key to return to system", 20000))
      << testing::PrintToString(pty.output());
  sleep_ms(800);
  pty.type("\033[5;1R");
  pty.read_for(500);
  EXPECT_EQ(pty.output().find("@@status"), std::string::npos) << "the answer ended the wait";
  pty.type("k");
  EXPECT_EQ(pty.wait(), 0);
  EXPECT_NE(pty.output().find("@@status 62"), std::string::npos);
  EXPECT_EQ(left_over(pty), "");
}

// velko on LOG.1 after half a second in which the keys typed are not echoed.
const std::string kTypedAhead = "stty -echo; sleep 0.5; " + kVelko + " LOG.1";

// Keys typed before the run, then an ending signal while it waits for the answer: the keys
// go back to the terminal's input before the run ends.
TEST(PtyRun, AnEndingSignalDuringTheQueryKeepsTheKeysTypedAhead) {
  ScratchDirectory dir;
  dir.write("LOG.1", kLog);
  Pty pty;
  start(pty, dir, kXterm, true, kTypedAhead);
  sleep_ms(200);
  pty.type("ls -l\rdat");
  ASSERT_TRUE(pty.wait_for("\033[6n"));
  sleep_ms(100);
  run_velko_signal("TERM", pty.pid());
  EXPECT_EQ(pty.wait(), 0);
  EXPECT_NE(pty.output().find("@@status 143"), std::string::npos);
  EXPECT_EQ(left_over(pty), "ls -l\ndat");
}

// The break signals sent from outside while the run asks are ignored as the break keys are:
// the run goes on to its end and gives the terminal back as it was.
TEST(PtyRun, BreakSignalsDuringTheQueryAreIgnored) {
  ScratchDirectory dir;
  dir.write("LOG.1", kLog);
  Pty pty;
  termios before = settings_of(pty.terminal());
  start(pty, dir, kXterm, false);
  ASSERT_TRUE(pty.wait_for("\033[6n"));
  run_velko_signal("INT", pty.pid());
  run_velko_signal("QUIT", pty.pid());
  sleep_ms(100);
  pty.type("\033[1;1R");
  EXPECT_EQ(pty.wait(), 0);
  EXPECT_NE(pty.output().find("@@status 0"), std::string::npos);
  EXPECT_TRUE(same_settings(settings_of(pty.terminal()), before));
  TerminalEmulator terminal(80, 25);
  terminal.feed(written(pty));
  EXPECT_EQ(terminal.cursor(), "15,1 shown");
}

TEST(PtyRun, ANonBlockingTerminalThatFallsBehindLosesNothing) {
  ScratchDirectory dir;
  // Far more than the terminal's buffers hold, and within the string space.
  std::string log;
  for (int i = 0; i < 250; ++i)
    log += "Z line " + std::to_string(i) + " " + std::string(60, 'x') + "\r\n";
  dir.write("LOG.1", log);
  Pty pty;
  // The terminal's side is non-blocking for everyone who shares it, as another program may
  // leave it: writes that it cannot take now fail with EAGAIN.
  ::fcntl(pty.terminal(), F_SETFL, ::fcntl(pty.terminal(), F_GETFL) | O_NONBLOCK);
  start(pty, dir, kXterm, false);
  ASSERT_TRUE(pty.wait_for("\033[6n"));
  pty.type("\033[1;1R");
  sleep_ms(500);  // the terminal falls far behind
  EXPECT_EQ(pty.wait(), 0);
  auto screen = screen_of(pty);
  EXPECT_EQ(row_of(screen, "Conversion complete."), 23);
  EXPECT_EQ(row_of(screen, "Z line 249 " + std::string(60, 'x')), 18);
  EXPECT_EQ(row_of(screen, "Z line 232 " + std::string(60, 'x')), 1);
  TerminalEmulator terminal(80, 25);
  terminal.feed(written(pty));
  EXPECT_EQ(terminal.cursor(), "24,1 shown") << "the ending's restore, whole";
}

TEST(PtyRun, UnderTermDumbALogsControlsAreShownNotObeyed) {
  ScratchDirectory dir;
  dir.write("LOG.1", "A\033[2J\033[31mred\r\n");
  Pty pty;
  start(pty, dir, kDumb, false);
  EXPECT_EQ(pty.wait(), 0);
  std::string out = written(pty);
  EXPECT_EQ(out.find('\033'), std::string::npos) << "no escape reaches the terminal";
  EXPECT_NE(out.find("A\u2190[2J\u2190[31mred"), std::string::npos) << "each as its glyph";
}

TEST(PtyRun, InALocaleThatIsNotUtf8HighBytesKeepTheirColumns) {
  ScratchDirectory dir;
  std::string high;
  for (int code = 160; code < 208; ++code)
    high += static_cast<char>(code);
  dir.write("LOG.1", "A" + high + "Z\r\n");
  Pty pty;
  start(pty, dir, {"TERM=xterm-256color", "LC_ALL=C"}, false);
  ASSERT_TRUE(pty.wait_for("\033[6n"));
  pty.type("\033[1;1R");
  EXPECT_EQ(pty.wait(), 0);
  std::string out = written(pty);
  for (char c : out)
    ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "a byte of the locale's ASCII only";
  EXPECT_NE(row_of(screen_of(pty), "A" + std::string(48, '?') + "Z"), 0);
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The script on `pty` ends within `timeout_ms`, with `complete` runs saying their conversion
// is complete, and the terminal has the settings it had `before` them.
void expect_runs_ended(Pty& pty, const termios& before, std::size_t complete,
                       int timeout_ms = 10000) {
  EXPECT_EQ(pty.wait(timeout_ms), 0);
  EXPECT_EQ(count_of(pty.output(), "Conversion complete."), complete);
  EXPECT_TRUE(same_settings(settings_of(pty.terminal()), before));
}

// Two runs at once on one terminal, each waiting for its log (a FIFO) with the terminal taken,
// and ending in either order: the terminal ends with the settings it had before the first.
// Runs take turns; one that another keeps waiting too long goes on without taking the
// terminal.
TEST(PtyRun, RunsAtOnceOnOneTerminalLeaveItAsItWas) {
  struct {
    const char* what;
    std::vector<std::string> endings;  // the order in which the runs get their logs
  } const rows[] = {
      {"the first to start ends first", {"A.1", "B.1"}},
      {"the last to start ends first", {"B.1", "A.1"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ScratchDirectory dir;
    ASSERT_EQ(::mkfifo((dir / "A.1").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "B.1").c_str(), 0600), 0);
    Pty pty;
    termios before = settings_of(pty.terminal());
    start(pty, dir, kDumb, false, kVelko + " A.1 & sleep 0.5; " + kVelko + " B.1 & wait");
    sleep_ms(1000);  // both runs have started
    for (const std::string& log : row.endings)
      feed_both_passes(dir / log, {}, 5000);
    expect_runs_ended(pty, before, 2);
  }
}

// As `ls *.1 | xargs -n 1 -P 8 velko` runs them: eight at once, on logs that are there.
TEST(PtyRun, EightRunsAtOnceLeaveTheTerminalAsItWas) {
  ScratchDirectory dir;
  std::string runs;
  for (int i = 1; i <= 8; ++i) {
    dir.write("L" + std::to_string(i) + ".1", kLog);
    runs += kVelko + " L" + std::to_string(i) + ".1 & ";
  }
  Pty pty;
  termios before = settings_of(pty.terminal());
  start(pty, dir, kDumb, false, runs + "wait");
  expect_runs_ended(pty, before, 8);
}

// A run started in the background of a shell with job control, as `velko LOG.1 &` at a prompt:
// it runs to its end as `cat` would, without changing the settings of a terminal whose
// foreground is another job's.
TEST(PtyRun, ARunInTheBackgroundRunsToItsEnd) {
  ScratchDirectory dir;
  dir.write("LOG.1", kLog);
  Pty pty;
  termios before = settings_of(pty.terminal());
  start(pty, dir, kXterm, false, "set -m; " + kVelko + " LOG.1 & wait $!");
  expect_runs_ended(pty, before, 1, 5000);
  EXPECT_NE(pty.output().find("@@status 0"), std::string::npos) << pty.output();
}

// On a kernel that refuses TIOCSTI (here a seccomp filter makes it so), keys read from the
// terminal could not go back: the run never reads them, and so never asks where the cursor is.
// Keys typed before it wait for the shell as they were typed.
TEST(PtyRun, WhereKeysCannotGoBackNoneIsRead) {
  ScratchDirectory dir;
  dir.write("LOG.1", kLog);
  Pty pty;
  std::string script = reporting(kTypedAhead);
  pty.start([&] {
    if (std::string why = test_support::refuse_key_injection(); !why.empty()) {
      std::printf("@@skip %s@@\n", why.c_str());
      return 77;
    }
    if (::chdir(dir.path().c_str()) != 0) return 126;
    ::setenv("TERM", "xterm-256color", 1);
    ::execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
    return 127;
  });
  sleep_ms(200);
  pty.type("ls -l\rdat");
  int status = pty.wait();
  if (status == 77) GTEST_SKIP() << pty.output();
  EXPECT_EQ(status, 0);
  EXPECT_NE(pty.output().find("@@status 0"), std::string::npos);
  EXPECT_EQ(pty.output().find("\033[6n"), std::string::npos) << "not asked";
  EXPECT_EQ(left_over(pty), "ls -l\ndat");
}

// A run whose standard output is redirected, from a terminal, neither loads the terminal
// library nor reads a terminal's entry: the entry here is a FIFO, which a reader would wait on
// for good, and the dynamic loader's log names every library loaded.
TEST(PtyRun, ARedirectedRunReadsNoTerminalEntry) {
  ScratchDirectory dir;
  dir.write("LOG.1", kLog);
  ASSERT_EQ(::mkdir((dir / "terminfo").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((dir / "terminfo/v").c_str(), 0700), 0);
  ASSERT_EQ(::mkfifo((dir / "terminfo/v/velko-test").c_str(), 0600), 0);
  Pty pty;
  // velko itself is the pty's child, which the test kills should it wait.
  std::string script = "exec " + kVelko + " LOG.1 > out";
  pty.start_program({"/bin/sh", "-c", script},
                    {"TERM=velko-test", "TERMINFO=" + dir / "terminfo", "LD_DEBUG=libs",
                     "LD_DEBUG_OUTPUT=" + dir / "loader"},
                    dir.path());
  EXPECT_EQ(pty.wait(5000), 0);
  std::string loaded;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().filename().string().rfind("loader", 0) == 0)
      loaded += dir.read(entry.path().filename().string()).value_or("");
  }
  EXPECT_NE(loaded.find("libc.so"), std::string::npos) << "the loader's log was written";
  EXPECT_EQ(loaded.find("libtinfo"), std::string::npos);
}

// How velko is started on the terminal that hangs up: as the session's leader, which the
// kernel sends SIGHUP, or under a leader that outlives it and passes no SIGHUP on, as a
// shell of `sh -c` does, so that velko learns of the hang-up only from the terminal.
enum class HangUpRun { leads_the_session, under_a_leader };

// In the pty's child, a leader that runs velko on LOG.1 in `directory` and ends with its
// status, 128 + the signal that ended it, or 200 when it has not ended within five seconds.
// A `file_size_limit` above 0 caps every file the run writes at that many bytes.
int lead_velko(const std::string& directory, long file_size_limit = 0) {
  struct sigaction keep_going {};
  keep_going.sa_handler = [](int) {};
  ::sigaction(SIGHUP, &keep_going, nullptr);  // a handler, which velko does not inherit
  pid_t velko = ::fork();
  if (velko == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    if (file_size_limit > 0) {
      rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::setenv("TERM", "xterm-256color", 1);
    ::execl(kVelko.c_str(), kVelko.c_str(), "LOG.1", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  for (int i = 0; i < 500; ++i) {
    if (::waitpid(velko, &status, WNOHANG) == velko) {
      return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    }
    sleep_ms(10);
  }
  ::kill(velko, SIGKILL);
  ::waitpid(velko, nullptr, 0);
  return 200;
}

class HangUp : public testing::TestWithParam<HangUpRun> {};

// The terminal hangs up while the run waits for the cursor's answer: the run ends as SIGHUP
// ends it, at once, instead of taking the hung-up terminal's endless end of input for keys.
TEST_P(HangUp, DuringTheCursorQueryEndsTheRunAsSighupDoes) {
  ScratchDirectory dir;
  dir.write("LOG.1", kLog);
  Pty pty;
  if (GetParam() == HangUpRun::leads_the_session) {
    pty.start_program({kVelko, "LOG.1"}, kXterm, dir.path());
  } else {
    pty.start([&] { return lead_velko(dir.path()); });
  }
  ASSERT_TRUE(pty.wait_for("\033[6n"));
  pty.hang_up();
  int status = pty.wait(8000);
  EXPECT_EQ(status, GetParam() == HangUpRun::leads_the_session ? -SIGHUP : 128 + SIGHUP);
}

// The terminal hangs up while the key-wait prompt waits for a key, under a leader that passes
// no SIGHUP on: the run ends as SIGHUP ends it, not as if a key had come.
TEST(PtyRun, AHangUpAtTheKeyWaitEndsTheRunAsSighupDoes) {
  ScratchDirectory dir;
  dir.write("LOG.1", "A\r\nz, ");  // the ending's write-out finds the file-size limit
  Pty pty;
  pty.start([&] { return lead_velko(dir.path(), 1); });
  ASSERT_TRUE(pty.wait_for("\033[6n"));
  pty.type("\033[5;1R");
  ASSERT_TRUE(pty.wait_for("Hit any key to return to system"));
  sleep_ms(300);
  pty.hang_up();
  EXPECT_EQ(pty.wait(8000), 128 + SIGHUP);
}

// The terminal hangs up while the run waits for its log, under a leader that passes no SIGHUP
// on: the run ends as SIGHUP ends it as soon as it goes on, instead of drawing its screen on
// a terminal that is gone.
TEST(PtyRun, AHangUpWhileTheRunWaitsEndsItAsSighupDoes) {
  ScratchDirectory dir;
  ASSERT_EQ(::mkfifo((dir / "LOG.1").c_str(), 0600), 0);
  Pty pty;
  pty.start([&] { return lead_velko(dir.path()); });
  ASSERT_TRUE(pty.wait_for("\033[6n"));
  pty.type("\033[5;1R");
  ASSERT_TRUE(pty.wait_for("SCANNING"));
  pty.hang_up();
  ASSERT_TRUE(test_support::feed_fifo(dir / "LOG.1", kLog)) << "the upper pass never read";
  EXPECT_EQ(pty.wait(8000), 128 + SIGHUP);
}

INSTANTIATE_TEST_SUITE_P(PtyRun, HangUp,
                         testing::Values(HangUpRun::leads_the_session, HangUpRun::under_a_leader));

}  // namespace
}  // namespace velko::e2e
