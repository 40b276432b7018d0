// The real program in a real terminal while it runs: keys typed during a run and before it,
// signals that end, stop and resize it, and the key wait. Each run reads a FIFO, so that it
// waits where the test wants it.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/screens.h"
#include "support/sleep.h"
#include "support/velko_binary.h"
#include "tmux_pane.h"

namespace velko {
namespace {

using test_support::expect_rows;
using test_support::feed_both_passes;
using test_support::kScreen;
using test_support::kVelko;
using test_support::Pane;
using test_support::PaneRow;
using test_support::run_command;
using test_support::sleep_ms;
using test_support::text_of;

const int kBannerRows = 6;

// After the run: the status, what the run left in the terminal's input, the settings.
const std::string kAfter =
    "echo $? > status\n"
    "stty -g > after\n"
    "stty -icanon min 0 time 5; dd bs=256 count=1 of=left 2>/dev/null; stty icanon\n";

// The banner's rows, and blank rows to the last.
std::vector<std::string> banner_alone(int rows) {
  std::vector<std::string> shown(kScreen.begin(), kScreen.begin() + kBannerRows);
  shown.resize(rows);
  return shown;
}

bool shows(Pane& pane, const std::string& text) {
  for (const PaneRow& row : pane.screen()) {
    if (text_of(row).find(text) != std::string::npos) return true;
  }
  return false;
}

// The terminal's settings as the pane's shell has them now, noted in the file `name`.
std::string noted_settings(Pane& pane, const std::string& name) {
  pane.send_keys("'stty -g > " + name + "' Enter");
  for (int i = 0; i < 100 && pane.file(name).empty(); ++i)
    sleep_ms(20);
  return pane.file(name);
}

// Ctrl-Z, as the user types it at a run the pane's shell started; whether the shell says the
// run has stopped.
bool stop_with_ctrl_z(Pane& pane) {
  pane.send_keys("C-z");
  return pane.wait_for_text("Stopped");
}

// fg at the shell's prompt, after a stop; whether the whole screen is drawn again from the
// run's own cells, `run_shows` among them, the shell's lines gone.
bool resume_with_fg(Pane& pane, const std::string& run_shows = "SCANNING") {
  pane.send_keys("fg Enter");
  bool redrawn = false;
  for (int i = 0; i < 100 && !redrawn; ++i, sleep_ms(20))
    redrawn = !shows(pane, "Stopped") && shows(pane, run_shows);
  return redrawn;
}

// The shell tells of the end of a job that a Ctrl-Z gave it, saying `shell_says` at its next
// prompt, and of no write of the run's to a terminal it no longer has; the terminal's settings
// are the ones it had before the run.
void expect_the_job_ended_quietly(Pane& pane, const std::string& shell_says, int timeout_ms) {
  pane.send_keys("Enter");
  EXPECT_TRUE(pane.wait_for_text(shell_says, timeout_ms));
  EXPECT_FALSE(shows(pane, "tty output"));
  EXPECT_EQ(pane.file("before"), noted_settings(pane, "after"));
}

class Live : public test_support::TmuxTest {
 protected:
  // Starts velko on a FIFO in `pane` and waits until it shows its banner, unfed.
  void start_on_fifo(Pane& pane, const std::string& before = "") {
    ASSERT_EQ(::mkfifo((pane.dir() / "LOG.1").c_str(), 0600), 0);
    ASSERT_TRUE(
        pane.run("clear\nstty -g > before\n" + before + kVelko + " LOG.1\n" + kAfter, false));
    ASSERT_TRUE(pane.wait_for_text("SCANNING LOG.1")) << "the banner shows before the log comes";
  }

  // Starts velko on a FIFO log from an interactive shell in `pane`, after the shell command
  // `before`, as a user types it, and waits for its banner.
  void start_in_shell(Pane& pane, const std::string& before) {
    ASSERT_EQ(::mkfifo((pane.dir() / "LOG.1").c_str(), 0600), 0);
    pane.start_shell();
    ASSERT_TRUE(pane.wait_for_text("$"));
    pane.send_keys("'" + before + kVelko + " LOG.1' Enter");
    ASSERT_TRUE(pane.wait_for_text("SCANNING LOG.1"));
  }
};

TEST_F(Live, KeysTypedDuringARunAreNeitherShownNorLost) {
  Pane pane(80, 25);
  start_on_fifo(pane);
  pane.send_keys("'echo typed' C-c 'C-\\' Enter");
  sleep_ms(300);
  expect_rows(pane, banner_alone(24));
  feed_both_passes(pane);
  ASSERT_TRUE(pane.wait_until_finished());
  EXPECT_EQ(pane.file("status"), "0\n");
  expect_rows(pane, kScreen);
  // For whoever reads the terminal next, as typed; the return as the terminal turns it.
  EXPECT_EQ(pane.file("left"), "echo typed\x03\x1c\n");
  EXPECT_EQ(pane.file("before"), pane.file("after"));
}

TEST_F(Live, KeysTypedAheadOfTheRunSurviveItsCursorQuery) {
  Pane pane(80, 25);
  ASSERT_EQ(::mkfifo((pane.dir() / "LOG.1").c_str(), 0600), 0);
  // Typed while the shell runs something else, unechoed: they wait in the input when velko
  // starts and asks where the cursor is.
  ASSERT_TRUE(pane.run(
      "clear\nstty -g > before\nstty -echo; sleep 1; stty echo\n" + kVelko + " LOG.1\n" + kAfter,
      false));
  sleep_ms(300);
  pane.send_keys("xR Up");
  ASSERT_TRUE(pane.wait_for_text("SCANNING LOG.1"));
  feed_both_passes(pane);
  ASSERT_TRUE(pane.wait_until_finished());
  expect_rows(pane, kScreen);  // from row 1, where the cursor was: the R ended nothing
  EXPECT_EQ(pane.file("left"), "xR\033[A");
}

TEST_F(Live, AnEndingSignalLeavesTheCursorBelowWhatWasPrinted) {
  struct {
    const char* signal;
    const char* status;
    const char* shell_says;
  } const rows[] = {{"TERM", "143\n", "Terminated"},
                    {"HUP", "129\n", "Hangup"},
                    {"IO", "157\n", "I/O possible"},
                    {"PWR", "158\n", "Power failure"},
                    {"RTMIN+1", "163\n", "Real-time signal 1"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.signal);
    Pane pane(80, 25);
    start_on_fifo(pane);
    std::string pid = pane.pid_of("velko");
    ASSERT_FALSE(pid.empty());
    run_command(std::string("kill -") + row.signal + " " + pid);
    ASSERT_TRUE(pane.wait_until_finished());
    EXPECT_EQ(pane.file("status"), row.status);
    // The shell's word on how the run ended stands where the console's cursor was: on the
    // row below the banner, not over it.
    auto shown = pane.screen();
    for (int r = 0; r < kBannerRows; ++r)
      EXPECT_EQ(text_of(shown[r]), kScreen[r]) << "row " << r + 1;
    EXPECT_NE(text_of(shown[kBannerRows]).find(row.shell_says), std::string::npos)
        << text_of(shown[kBannerRows]);
    EXPECT_EQ(pane.show("#{cursor_flag}"), "1");
    EXPECT_EQ(pane.show("#{scroll_region_upper},#{scroll_region_lower}"), "0,24");
    EXPECT_EQ(pane.file("before"), pane.file("after"));
  }
}

TEST_F(Live, AHangupTheCallerIgnoresStaysIgnored) {
  for (const char* ignoring : {"trap '' HUP; ", "nohup "}) {
    SCOPED_TRACE(ignoring);
    Pane pane(80, 25);
    ASSERT_EQ(::mkfifo((pane.dir() / "LOG.1").c_str(), 0600), 0);
    ASSERT_TRUE(pane.run(std::string(ignoring) + kVelko + " LOG.1\n" + kAfter, false));
    std::string pid;
    for (int i = 0; i < 100 && pid.empty(); ++i, sleep_ms(20))
      pid = pane.pid_of("velko");
    ASSERT_FALSE(pid.empty());
    // Closing the pane's server hangs the terminal up: a run that ignores it must not outlive
    // a test that fails.
    struct Ends {
      std::string pid;
      ~Ends() { run_command("kill -KILL " + pid + " 2>/dev/null"); }
    } ends{pid};
    run_command("kill -HUP " + pid);
    sleep_ms(200);
    EXPECT_EQ(pane.pid_of("velko"), pid) << "still running";
    feed_both_passes(pane);
    ASSERT_TRUE(pane.wait_until_finished());
    EXPECT_EQ(pane.file("status"), "0\n");
  }
}

TEST_F(Live, CtrlZGivesTheTerminalBackAndFgTakesItAgain) {
  Pane pane(80, 25);
  start_in_shell(pane, "stty -g > before; clear; ");
  ASSERT_TRUE(stop_with_ctrl_z(pane));
  EXPECT_EQ(pane.show("#{cursor_flag} #{scroll_region_upper},#{scroll_region_lower}"), "1 0,24");
  EXPECT_EQ(pane.file("before"), noted_settings(pane, "during"));

  EXPECT_TRUE(resume_with_fg(pane));
  EXPECT_EQ(pane.show("#{cursor_flag} #{scroll_region_upper},#{scroll_region_lower}"), "0 0,23");
  feed_both_passes(pane);
  ASSERT_TRUE(pane.wait_for_text("Conversion complete."));
  expect_rows(pane, kScreen);
  EXPECT_EQ(pane.file("before"), noted_settings(pane, "after"));
}

TEST_F(Live, AResizeDrawsTheScreenAnewAndTheEndingFitsTheTerminalAsItIsThen) {
  Pane pane(80, 25);
  start_on_fifo(pane);
  pane.resize(70, 12);
  sleep_ms(300);
  // The text window no longer fits: its region is all the terminal has, and the rows that
  // fit show the grid's.
  EXPECT_EQ(pane.show("#{scroll_region_upper},#{scroll_region_lower}"), "0,11");
  expect_rows(pane, banner_alone(12));
  pane.resize(100, 30);
  sleep_ms(300);
  EXPECT_EQ(pane.show("#{scroll_region_upper},#{scroll_region_lower}"), "0,23");
  feed_both_passes(pane);
  ASSERT_TRUE(pane.wait_until_finished());
  EXPECT_EQ(pane.file("status"), "0\n");
  expect_rows(pane, kScreen);
  EXPECT_EQ(pane.show("#{scroll_region_upper},#{scroll_region_lower}"), "0,29");
}

// Keys typed during a run are edited by the terminal's own line editing, as while any
// program runs: Backspace and Ctrl-U reach the next reader done, and Ctrl-D is an end of
// file for the next reader, never a byte that makes an interactive shell exit.
TEST_F(Live, KeysTypedDuringARunKeepTheTerminalsLineEditing) {
  Pane pane(80, 25);
  start_on_fifo(pane);
  pane.send_keys("abc BSpace d Enter 'gone' C-u 'kept' Enter");
  sleep_ms(300);
  feed_both_passes(pane);
  ASSERT_TRUE(pane.wait_until_finished());
  EXPECT_EQ(pane.file("status"), "0\n");
  EXPECT_EQ(pane.file("left"), "abd\nkept\n");
  EXPECT_EQ(pane.file("before"), pane.file("after"));
}

TEST_F(Live, CtrlDDuringARunLeavesTheShellAlive) {
  Pane pane(80, 25);
  start_in_shell(pane, "clear; ");
  pane.send_keys("C-d");
  sleep_ms(200);
  feed_both_passes(pane);
  ASSERT_TRUE(pane.wait_for_text("Conversion complete."));
  sleep_ms(300);
  pane.send_keys("'echo still here > alive' Enter");
  for (int i = 0; i < 100 && pane.file("alive").empty(); ++i)
    sleep_ms(20);
  EXPECT_EQ(pane.file("alive"), "still here\n") << "the shell read Ctrl-D as its end";
}

// kill %1 sends SIGTERM, then SIGCONT: the run ends at once, without touching the terminal
// that the stop gave back and the shell now has.
TEST_F(Live, KillEndsAStoppedRun) {
  Pane pane(80, 25);
  start_in_shell(pane, "stty -g > before; clear; ");
  std::string pid = pane.pid_of("velko");
  ASSERT_FALSE(pid.empty());
  ASSERT_TRUE(stop_with_ctrl_z(pane));
  pane.send_keys("'kill %1' Enter");
  // A run that has ended but that the shell has not yet reaped (state Z) has ended all the
  // same: under load the shell may take its time.
  bool ended = false;
  for (int i = 0; i < 150 && !ended; ++i, sleep_ms(20))
    ended = run_command("ps -o stat= -p " + pid + " | grep -v '^ *Z'").empty();
  if (!ended) run_command("kill -KILL " + pid);
  EXPECT_TRUE(ended) << "still there: " << run_command("ps -o stat= -p " + pid);
  expect_the_job_ended_quietly(pane, "Terminated", 2000);
}

// Ctrl-Z, then bg: the run goes on in the background to its end, as after `velko LOG.1 &`,
// and leaves the terminal's settings to the shell, which has it.
TEST_F(Live, ARunPutInTheBackgroundAfterCtrlZRunsToItsEnd) {
  Pane pane(80, 25);
  start_in_shell(pane, "stty -g > before; clear; ");
  ASSERT_TRUE(stop_with_ctrl_z(pane));
  pane.send_keys("bg Enter");
  sleep_ms(300);
  feed_both_passes(pane);
  ASSERT_TRUE(pane.wait_for_text("Conversion complete."));
  sleep_ms(200);
  expect_the_job_ended_quietly(pane, "Done", 3000);
}

// Ctrl-Z lets the run's turn on the terminal go with the terminal: a run started while it is
// stopped has the terminal at once (no echo while it runs), not after waiting its turn out.
TEST_F(Live, ARunStartedWhileAnotherIsStoppedHasTheTerminalAtOnce) {
  Pane pane(80, 25);
  start_in_shell(pane, "clear; ");
  ASSERT_TRUE(stop_with_ctrl_z(pane));
  ASSERT_EQ(::mkfifo((pane.dir() / "B.1").c_str(), 0600), 0);
  pane.send_keys("'" + kVelko + " B.1' Enter");
  // Well within the three seconds that a run waits for its turn.
  std::string tty = pane.show("#{pane_tty}");
  tty.erase(tty.find_last_not_of("\n") + 1);
  std::string settings;
  for (int i = 0; i < 25 && settings.find(" -echo ") == std::string::npos; ++i, sleep_ms(100))
    settings = " " + run_command("stty -F " + tty + " -a") + " ";
  EXPECT_NE(settings.find(" -echo "), std::string::npos) << settings;
  feed_both_passes((pane.dir() / "B.1").string(), {}, 5000);
  ASSERT_TRUE(pane.wait_for_text("Conversion complete."));
  pane.send_keys("'kill %1' Enter");
}

// What was on the screen above the run is the user's: a resume and a resize leave it.
TEST_F(Live, RedrawsKeepTheRowsAboveTheRun) {
  Pane pane(80, 25);
  start_in_shell(pane, "clear; echo earlier output; ");
  ASSERT_TRUE(stop_with_ctrl_z(pane));
  EXPECT_TRUE(resume_with_fg(pane));
  EXPECT_EQ(text_of(pane.screen()[0]), "earlier output");
  pane.resize(90, 25);
  sleep_ms(300);
  EXPECT_EQ(text_of(pane.screen()[0]), "earlier output");
  feed_both_passes(pane);
  ASSERT_TRUE(pane.wait_for_text("Conversion complete."));
  auto rows = pane.screen();
  EXPECT_EQ(text_of(rows[0]), "earlier output");
  // The run's screen starts on the row below it, where the run started.
  for (std::size_t r = 0; r < kScreen.size(); ++r)
    EXPECT_EQ(text_of(rows[r + 1]), kScreen[r]) << "row " << r + 2;
}

// The numbers 1 to 40 that `seq` printed, each once and in order, and the run's banner once,
// in the pane's history and screen.
void expect_history_kept(Pane& pane) {
  std::vector<std::string> numbers;
  int banners = 0;
  for (const PaneRow& row : pane.history_and_screen()) {
    std::string text = text_of(row);
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos)
      numbers.push_back(text);
    if (text == "Tarnwick") ++banners;
  }
  std::vector<std::string> expected;
  for (int i = 1; i <= 40; ++i)
    expected.push_back(std::to_string(i));
  EXPECT_EQ(numbers, expected);
  EXPECT_EQ(banners, 1);
}

// A pane that grows brings rows back from its history above the run's and moves the run's
// rows down: the redraw draws them where they now are, leaving the rows brought back as they
// were and no copy of the run's rows behind.
TEST_F(Live, AGrownPaneWithHistoryKeepsTheRowsItBroughtBack) {
  Pane pane(80, 15);
  ASSERT_EQ(::mkfifo((pane.dir() / "LOG.1").c_str(), 0600), 0);
  ASSERT_TRUE(pane.run("stty -g > before\nseq 1 40\n" + kVelko + " LOG.1\n" + kAfter, false));
  ASSERT_TRUE(pane.wait_for_text("SCANNING LOG.1"));
  pane.resize(80, 25);
  sleep_ms(500);
  feed_both_passes(pane);
  ASSERT_TRUE(pane.wait_until_finished());
  EXPECT_EQ(pane.file("status"), "0\n");
  expect_history_kept(pane);
  EXPECT_EQ(pane.file("before"), pane.file("after"));
}

// The same at the key-wait prompt, which a key still ends.
TEST_F(Live, AGrownPaneWithHistoryAtTheKeyWaitKeepsTheRowsItBroughtBack) {
  Pane pane(80, 15);
  pane.write_file("LOG.1", "A\r\nz, ");  // the ending's write-out finds the file-size limit
  ASSERT_TRUE(pane.run(
      "stty -g > before\nseq 1 40\n(ulimit -f 0; exec " + kVelko + " LOG.1)\n" + kAfter, false));
  ASSERT_TRUE(pane.wait_for_text("Hit any key to return to system"));
  sleep_ms(300);
  pane.resize(80, 25);
  sleep_ms(500);
  pane.send_keys("k");
  ASSERT_TRUE(pane.wait_until_finished());
  EXPECT_EQ(pane.file("status"), "62\n");
  expect_history_kept(pane);
  EXPECT_EQ(pane.file("left"), "");
  EXPECT_EQ(pane.file("before"), pane.file("after"));
}

// A terminal made shorter than the run's screen shows the rows that end at the cursor, so
// that the last lines printed are in sight and the shell goes on below them.
TEST_F(Live, AShrunkTerminalShowsTheEndOfTheRun) {
  Pane pane(80, 25);
  start_on_fifo(pane);
  pane.resize(80, 10);
  sleep_ms(300);
  expect_rows(pane, banner_alone(10));
  feed_both_passes(pane);
  ASSERT_TRUE(pane.wait_until_finished());
  EXPECT_EQ(pane.file("status"), "0\n");
  // The run's last rows, up to its cursor, end on the terminal's last row but one.
  auto rows = pane.screen();
  std::vector<std::string> end(kScreen.end() - 9, kScreen.end());
  for (int r = 0; r < 9; ++r)
    EXPECT_EQ(text_of(rows[r]), end[r]) << "row " << r + 1;
  EXPECT_EQ(pane.file("before"), pane.file("after"));
}

// A signal at the key-wait prompt ends the run with the cursor at the start of the next row,
// where the shell says how it ended.
TEST_F(Live, ASignalAtTheKeyWaitEndsThePromptsRow) {
  Pane pane(80, 25);
  pane.write_file("LOG.1", "A\r\nz, ");
  ASSERT_TRUE(pane.run("clear\n(ulimit -f 0; exec " + kVelko + " LOG.1)\n" + kAfter, false));
  ASSERT_TRUE(pane.wait_for_text("Hit any key to return to system"));
  sleep_ms(200);
  std::string pid = pane.pid_of("velko");
  ASSERT_FALSE(pid.empty());
  run_command("kill -TERM " + pid);
  ASSERT_TRUE(pane.wait_until_finished());
  EXPECT_EQ(pane.file("status"), "143\n");
  auto rows = pane.screen();
  int at = 0;
  while (at < 24 && text_of(rows[at]).rfind("Hit any key", 0) != 0)
    ++at;
  EXPECT_EQ(text_of(rows[at]), "Hit any key to return to system");
  EXPECT_NE(text_of(rows[at + 1]).find("Terminated"), std::string::npos) << text_of(rows[at + 1]);
  EXPECT_EQ(pane.show("#{cursor_flag}"), "1");
}

TEST_F(Live, AnyKeyEndsTheKeyWaitAndIsReadWhole) {
  // A file-size limit of 0 makes the error screen's ending fail to write the upper file out:
  // a fatal report, then the prompt. 60 columns: the report is longer than a row.
  const std::regex report(
      "Disk full in line No line number in module VELKO    at address [0-9A-F]{4}:[0-9A-F]{4}");
  for (const char* key : {"Up", "F5", "C-s", "C-q", "C-c"}) {
    SCOPED_TRACE(key);
    Pane pane(60, 25);
    pane.write_file("LOG.1", "A\r\nz, ");
    ASSERT_TRUE(pane.run("clear\n(ulimit -f 0; exec " + kVelko + " LOG.1)\n" + kAfter, false));
    ASSERT_TRUE(pane.wait_for_text("Hit any key to return to system"));
    auto rows = pane.screen();
    int at = 0;
    while (at < 24 && text_of(rows[at]).rfind("Disk full", 0) != 0)
      ++at;
    EXPECT_TRUE(std::regex_match(text_of(rows[at]) + text_of(rows[at + 1]), report))
        << "whole, on two rows: " << text_of(rows[at]) << "|" << text_of(rows[at + 1]);
    sleep_ms(300);  // past the pause, which throws away what was typed before it
    pane.send_keys(key);
    ASSERT_TRUE(pane.wait_until_finished());
    EXPECT_EQ(pane.file("status"), "62\n");
    EXPECT_EQ(pane.file("left"), "") << "the whole key was read";
  }
}

// A stop and fg whose shell lines scroll the screen: the terminal gives no way to tell how far,
// so the redraw must leave no copy of the run's rows, nor any shell line, in view. Each row
// shows what it showed before the stop, or nothing (the user's rows above the run, moved by the
// scroll, go). The run stops with its cursor on the last rows: after lines of its own above it
// (`seq`), and at the key wait of a run that fills a pane shorter than its screen, where
// Ctrl-Z is a key and so the stop comes from outside.
TEST_F(Live, AStopWhoseShellLinesScrollTheScreenLeavesNoStaleRowsInView) {
  struct {
    const char* name;
    int rows;
    std::string command;
    const char* waits_at;
    const char* stop;  // keys, or "" for SIGTSTP from outside
  } const cases[] = {
      {"below lines of its own", 12, "seq 1 30; " + kVelko + " LOG.1", "SCANNING LOG.1", "C-z"},
      {"at the key wait, full", 8, "clear; (ulimit -f 0; exec " + kVelko + " LOG.1)",
       "Hit any key to return to system", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pane pane(80, c.rows);
    if (std::string(c.stop).empty()) {
      pane.write_file("LOG.1", "A\r\nz, ");  // the ending's write-out finds the file-size limit
    } else {
      ASSERT_EQ(::mkfifo((pane.dir() / "LOG.1").c_str(), 0600), 0);
    }
    pane.start_shell();
    ASSERT_TRUE(pane.wait_for_text("$"));
    pane.send_keys("'" + c.command + "' Enter");
    ASSERT_TRUE(pane.wait_for_text(c.waits_at));
    sleep_ms(300);
    std::vector<std::string> before;
    for (const PaneRow& row : pane.screen())
      before.push_back(text_of(row));
    std::string pid = pane.pid_of("velko");
    ASSERT_FALSE(pid.empty());
    if (std::string(c.stop).empty()) {
      run_command("kill -TSTP " + pid);
    } else {
      pane.send_keys(c.stop);
    }
    ASSERT_TRUE(pane.wait_for_text("Stopped"));
    EXPECT_TRUE(resume_with_fg(pane, c.waits_at));
    sleep_ms(300);
    auto after = pane.screen();
    ASSERT_EQ(after.size(), before.size());
    int banners = 0;
    for (std::size_t r = 0; r < after.size(); ++r) {
      std::string text = text_of(after[r]);
      if (text == "Tarnwick") ++banners;
      if (!text.empty()) {
        EXPECT_EQ(text, before[r]) << "row " << r + 1;
      }
    }
    EXPECT_LE(banners, 1);
    EXPECT_TRUE(shows(pane, c.waits_at));
    if (std::string(c.stop).empty()) {
      pane.send_keys("k");
    } else {
      feed_both_passes(pane);
    }
    for (int i = 0; i < 150 && !pane.pid_of("velko").empty(); ++i)
      sleep_ms(20);
    EXPECT_EQ(pane.pid_of("velko"), "") << "the run ended";
  }
}

}  // namespace
}  // namespace velko
