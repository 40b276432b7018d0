// The real binary on a pseudo-terminal that the test plays: it answers the cursor query late
// or too late, falls behind as a slow terminal on a non-blocking line does, and shows a log's
// bytes under TERM=dumb and in a locale that is not UTF-8. What the terminal shows is read
// from a real terminal emulator fed with everything velko wrote.

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/emulated_terminal.h"
#include "support/fifo.h"
#include "support/pty.h"
#include "velko_process.h"

namespace velko::e2e {
namespace {

using testing::kReportLeftOver;
using testing::Pty;
using testing::same_settings;
using testing::settings_of;
using testing::TerminalEmulator;

const std::string kVelko = VELKO_BINARY;
const std::string kLog = "A upper\r\nb lower\r\n";

void sleep_ms(int ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Runs velko on LOG.1 in `dir` under sh on `pty`, then reports its status and, in hex, what it
// left in the terminal's input for the next reader.
void start(Pty& pty, const ScratchDirectory& dir, const std::vector<std::string>& environment,
           bool read_what_is_left = true) {
  std::string script = kVelko + " LOG.1; echo \"@@status $?\"";
  if (read_what_is_left) {
    script += "; " + std::string(kReportLeftOver);
  }
  pty.start_program({"/bin/sh", "-c", script}, environment, dir.path());
}

// The terminal as velko left it: everything it wrote before the script's report.
std::vector<std::string> screen_of(const Pty& pty, int rows = 25) {
  TerminalEmulator terminal(80, rows);
  const std::string& out = pty.output();
  terminal.feed(std::string_view(out).substr(0, out.find("@@status")));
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

void feed_both_passes(const ScratchDirectory& dir) {
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 500 && pass == 1 && dir.read("LOG.1U").value_or("") != "A upper\r\n"; ++i)
      sleep_ms(10);
    ASSERT_TRUE(testing::feed_fifo(dir / "LOG.1", kLog)) << "pass " << pass + 1 << " never read";
  }
}

const std::vector<std::string> kXterm = {"TERM=xterm-256color", "LC_ALL=C.UTF-8"};

// Sends signal `name` to the velko that the shell `shell` runs.
void run_velko_signal(const std::string& name, pid_t shell) {
  std::string command = "pkill -" + name + " -x -P " + std::to_string(shell) + " velko";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(PtyRun, AnAnswerFromASlowLinkIsWaitedFor) {
  ScratchDirectory dir;
  dir.write("LOG.1", kLog);
  Pty pty;
  start(pty, dir, kXterm);
  ASSERT_TRUE(pty.wait_for("\033[6n"));
  sleep_ms(400);  // slower than a local terminal, well within the wait
  pty.type("\033[5;1R");
  EXPECT_EQ(pty.wait(), 0);
  auto screen = screen_of(pty);
  EXPECT_EQ(row_of(screen, "Tarnwick"), 6) << "drawn from row 5, where the cursor was";
  EXPECT_EQ(left_over(pty), "");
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
  feed_both_passes(dir);
  EXPECT_EQ(pty.wait(), 0);
  auto screen = screen_of(pty);
  // Drawn from the window's bottom row, as for a terminal that does not answer: its last line
  // scrolled up above the cursor.
  EXPECT_EQ(row_of(screen, "Conversion complete."), 23);
  for (const std::string& row : screen)
    EXPECT_EQ(row.find("R"), std::string::npos) << "no answer on the screen: " << row;
  EXPECT_EQ(left_over(pty), "k");
}

const std::vector<std::string> kUnknown = {"TERM=no-such-terminal", "LC_ALL=C.UTF-8"};

// A terminal of unknown kind on a slow link: half a second is within the wait.
TEST(PtyRun, AnUnknownTerminalsLateAnswerIsWaitedFor) {
  ScratchDirectory dir;
  dir.write("LOG.1", kLog);
  Pty pty;
  start(pty, dir, kUnknown);
  ASSERT_TRUE(pty.wait_for("\033[6n"));
  sleep_ms(500);
  pty.type("\033[5;1R");
  EXPECT_EQ(pty.wait(), 0);
  EXPECT_EQ(row_of(screen_of(pty), "Tarnwick"), 6) << "drawn from row 5, where the cursor was";
  EXPECT_EQ(left_over(pty), "");
}

// The run that asked reaches its key-wait prompt before the answer comes: the answer is not
// the key, and the run waits on for one.
TEST(PtyRun, AnAnswerAtTheKeyWaitIsNotTheKey) {
  ScratchDirectory dir;
  dir.write("LOG.1", "A\r\nz, ");  // the ending's write-out finds the file-size limit
  Pty pty;
  std::string script = "(ulimit -f 0; exec " + kVelko + " LOG.1); echo \"@@status $?\"; " +
                       std::string(kReportLeftOver);
  pty.start_program({"/bin/sh", "-c", script}, kXterm, dir.path());
  ASSERT_TRUE(pty.wait_for("\033[6n"));
  // The cursor query goes unanswered: the prompt comes after its time-out, later on a loaded
  // machine.
  ASSERT_TRUE(pty.wait_for("Hit any key to return to system", 20000));
  sleep_ms(800);
  pty.type("\033[5;1R");
  pty.read_for(500);
  EXPECT_EQ(pty.output().find("@@status"), std::string::npos) << "the answer ended the wait";
  pty.type("k");
  EXPECT_EQ(pty.wait(), 0);
  EXPECT_NE(pty.output().find("@@status 62"), std::string::npos);
  EXPECT_EQ(left_over(pty), "");
}

// Keys typed before the run, then an ending signal while it waits for the answer: the keys
// go back to the terminal's input before the run ends.
TEST(PtyRun, AnEndingSignalDuringTheQueryKeepsTheKeysTypedAhead) {
  ScratchDirectory dir;
  dir.write("LOG.1", kLog);
  Pty pty;
  std::string script = "stty -echo; sleep 0.5; " + kVelko + " LOG.1; echo \"@@status $?\"; " +
                       std::string(kReportLeftOver);
  pty.start_program({"/bin/sh", "-c", script}, kXterm, dir.path());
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
  terminal.feed(pty.output().substr(0, pty.output().find("@@status")));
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
  terminal.feed(pty.output().substr(0, pty.output().find("@@status")));
  EXPECT_EQ(terminal.cursor(), "24,1 shown") << "the ending's restore, whole";
}

TEST(PtyRun, UnderTermDumbALogsControlsAreShownNotObeyed) {
  ScratchDirectory dir;
  dir.write("LOG.1", "A\033[2J\033[31mred\r\n");
  Pty pty;
  start(pty, dir, {"TERM=dumb", "LC_ALL=C.UTF-8"}, false);
  EXPECT_EQ(pty.wait(), 0);
  std::string out = pty.output().substr(0, pty.output().find("@@status"));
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
  std::string out = pty.output().substr(0, pty.output().find("@@status"));
  for (char c : out)
    ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "a byte of the locale's ASCII only";
  EXPECT_NE(row_of(screen_of(pty), "A" + std::string(48, '?') + "Z"), 0);
}

}  // namespace
}  // namespace velko::e2e
