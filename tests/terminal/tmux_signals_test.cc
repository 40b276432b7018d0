// Signals that a real run meets in a real terminal, where each can be told by what the
// terminal shows: a stop after a stop, a quit and an interrupt sent from outside while the
// quit and interrupt keys are off, a hangup the caller ignores, and a narrower terminal. Each
// run reads a FIFO, so that it waits where the test wants it.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/screens.h"
#include "support/sleep.h"
#include "support/velko_binary.h"
#include "tmux_pane.h"

namespace velko {
namespace {

using test_support::operator+;
using test_support::expect_rows;
using test_support::feed_both_passes;
using test_support::feed_fifo;
using test_support::kScreen;
using test_support::kVelko;
using test_support::Pane;
using test_support::run_command;
using test_support::shell_quoted;
using test_support::sleep_ms;
using test_support::text_of;

// What the terminal's own state says of who has it: its settings, whether the cursor shows,
// and the scroll region.
std::string terminal_state(Pane& pane) {
  std::string settings = run_command("stty -g -F " + shell_quoted(pane.show("#{pane_tty}")));
  return settings + pane.show("#{cursor_flag} #{scroll_region_upper},#{scroll_region_lower}");
}

// Whether process `pid` is stopped, waiting at most two seconds for it to be.
bool stopped(const std::string& pid) {
  for (int i = 0; i < 100; ++i, sleep_ms(20)) {
    if (run_command("ps -o stat= -p " + pid).rfind('T', 0) == 0) return true;
  }
  return false;
}

class Signals : public test_support::TmuxTest {
 protected:
  void start_on_fifo(Pane& pane, const std::string& before = "") {
    ASSERT_EQ(::mkfifo((pane.dir() / "LOG.1").c_str(), 0600), 0);
    ASSERT_TRUE(pane.run("clear\n" + before + kVelko + " LOG.1\necho $? > status", false));
    ASSERT_TRUE(pane.wait_for_text("SCANNING LOG.1"));
  }
};

// Every Ctrl-Z gives the terminal back, not only the first, and every fg takes it again.
TEST_F(Signals, EveryCtrlZGivesTheTerminalBack) {
  Pane pane(80, 25);
  ASSERT_EQ(::mkfifo((pane.dir() / "LOG.1").c_str(), 0600), 0);
  pane.start_shell();
  ASSERT_TRUE(pane.wait_for_text("$"));
  std::string shell_state = terminal_state(pane);
  pane.send_keys("'clear; " + kVelko + " LOG.1' Enter");
  ASSERT_TRUE(pane.wait_for_text("SCANNING LOG.1"));
  std::string pid = pane.pid_of("velko");
  ASSERT_FALSE(pid.empty());
  for (int stop = 1; stop <= 3; ++stop) {
    SCOPED_TRACE(testing::Message() << "stop " << stop);
    pane.send_keys("C-z");
    ASSERT_TRUE(stopped(pid));
    sleep_ms(200);  // the shell's prompt
    EXPECT_EQ(terminal_state(pane), shell_state) << "given back as the shell had it";
    pane.send_keys("fg Enter");
    for (int i = 0; i < 100 && run_command("ps -o stat= -p " + pid).rfind('T', 0) == 0; ++i)
      sleep_ms(20);
    sleep_ms(200);
    EXPECT_NE(terminal_state(pane), shell_state) << "taken again";
  }
  feed_both_passes(pane);
  ASSERT_TRUE(pane.wait_for_text("Conversion complete."));
  expect_rows(pane, kScreen);
}

// The quit and interrupt keys are off, so only another process can send the signals; they
// change nothing either.
TEST_F(Signals, QuitAndInterruptSentFromOutsideChangeNothing) {
  Pane pane(80, 25);
  start_on_fifo(pane, "ulimit -c 0\n");  // no core file, should a quit end the run
  std::string pid = pane.pid_of("velko");
  ASSERT_FALSE(pid.empty());
  run_command("kill -QUIT " + pid + "; kill -INT " + pid);
  sleep_ms(200);
  EXPECT_EQ(pane.pid_of("velko"), pid) << "still running";
  feed_both_passes(pane, [&] { run_command("kill -QUIT " + pid + "; kill -INT " + pid); });
  ASSERT_TRUE(pane.wait_until_finished());
  EXPECT_EQ(pane.file("status"), "0\n");
  EXPECT_EQ(pane.file("LOG.1D"), "b lower\r\n");
  expect_rows(pane, kScreen);
}

// A hangup that the caller ignores is no ending of the run: the terminal stays the run's, its
// settings and its display state as they were, until the run's own end.
TEST_F(Signals, AHangupTheCallerIgnoresLeavesTheTerminalTheRuns) {
  Pane pane(80, 25);
  start_on_fifo(pane, "trap '' HUP\n");
  std::string pid = pane.pid_of("velko");
  ASSERT_FALSE(pid.empty());
  struct Ends {
    std::string pid;
    ~Ends() { run_command("kill -KILL " + pid + " 2>/dev/null"); }
  } ends{pid};
  std::string during = terminal_state(pane);
  run_command("kill -HUP " + pid);
  sleep_ms(300);
  EXPECT_EQ(pane.pid_of("velko"), pid) << "still running";
  EXPECT_EQ(terminal_state(pane), during) << "the terminal was given back mid-run";
  feed_both_passes(pane);
  ASSERT_TRUE(pane.wait_until_finished());
  EXPECT_EQ(pane.file("status"), "0\n");
}

// A terminal made narrower than a row of the run's shows each row's first columns, as many as
// it now has: a row of 75 digits, on 50 columns, is its first 50.
TEST_F(Signals, ANarrowerTerminalShowsTheFirstColumnsOfEachRow) {
  std::string digits;
  for (int i = 1; i <= 75; ++i)
    digits += static_cast<char>('0' + i % 10);
  Pane pane(80, 25);
  start_on_fifo(pane);
  ASSERT_TRUE(feed_fifo(pane.dir() / "LOG.1", digits + "\r\n"));
  ASSERT_TRUE(pane.wait_for_text(digits));
  pane.resize(50, 20);
  sleep_ms(400);
  auto shown = pane.screen();
  std::vector<std::string> rows =
      test_support::banner("LOG.1") + test_support::Lines{"LOG.1U:", digits};
  ASSERT_GE(shown.size(), rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(text_of(shown[r]), rows[r].substr(0, 50)) << "row " << r + 1;
    EXPECT_LE(shown[r].size(), 50u) << "row " << r + 1;
  }
  ASSERT_TRUE(feed_fifo(pane.dir() / "LOG.1", digits + "\r\n"));
  ASSERT_TRUE(pane.wait_until_finished());
  EXPECT_EQ(pane.file("status"), "0\n");
}

}  // namespace
}  // namespace velko
