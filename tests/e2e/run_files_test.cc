// What the run holds on to, with no one hostile about: the log it read, the outputs it wrote
// and the standard streams the shell gave it. A log rotated between the passes, an output
// renamed while it is written, a second run, a redirection onto the run's own files and a
// private log each end as the user would want, never with exit 0 and a wrong split.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/fifo.h"
#include "support/shell.h"
#include "support/sleep.h"
#include "support/velko_binary.h"
#include "velko_process.h"

namespace velko::e2e {
namespace {

using test_support::kVelko;
using test_support::shell_quoted;
using test_support::sleep_ms;

const std::string kLog = "Z upper one\r\nz lower one\r\n9 both\r\n";
const std::string kUpper = "Z upper one\r\n9 both\r\n";
const std::string kLower = "z lower one\r\n9 both\r\n";

// Runs `command` in `scratch` by the shell, with standard input from /dev/null; its status.
std::string shell_in(const ScratchDirectory& scratch, const std::string& command) {
  return test_support::run_command("cd " + shell_quoted(scratch.path()) + " && " + command +
                                   " </dev/null; echo $?");
}

void wait_until(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i)
    sleep_ms(10);
}

// Whether process `pid` has `path` open.
bool has_open(pid_t pid, const std::string& path) {
  std::string found = test_support::run_command(
      "ls -l /proc/" + std::to_string(pid) + "/fd 2>/dev/null | grep -F -- " + shell_quoted(path));
  return !found.empty();
}

// Standard error is compared with the run's files as standard output is: a job that keeps its
// messages beside its log, or a slip of 2> for >, writes nothing into the log or an output.
TEST(RunFiles, StandardErrorThatIsAFileOfTheRunGetsNothing) {
  // A line feed alone makes the run warn on standard error.
  const std::string log = "Z upper one\nz lower\r\n";
  struct {
    const char* redirection;
    const char* status;
    const char* file;
    std::string left;
  } const rows[] = {
      {">>LOG.1 2>&1", "55\n", "LOG.1", log},
      {">/dev/null 2>>LOG.1", "0\n", "LOG.1", log},
      {">/dev/null 2>LOG.1U", "0\n", "LOG.1U", "Z upper onez lower\r\n"},
      {">/dev/null 2>LOG.1D", "0\n", "LOG.1D", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.redirection);
    ScratchDirectory scratch;
    scratch.write("LOG.1", log);
    EXPECT_EQ(shell_in(scratch, kVelko + " LOG.1 " + row.redirection), row.status);
    EXPECT_EQ(scratch.read(row.file), row.left);
  }
}

// Nothing reaches a standard output on disk before the run knows that it is none of its
// files: a screen larger than any buffer stays out of the lower file it was sent to.
TEST(RunFiles, ALargeScreenSentToAnOutputLeavesItEmpty) {
  std::string log;
  for (int i = 0; i < 200; ++i)
    log += "Z " + std::string(60, 'u') + "\r\n";
  ScratchDirectory scratch;
  scratch.write("LOG.1", log);
  scratch.write("LOG.1D", "old\r\n");
  EXPECT_EQ(shell_in(scratch, kVelko + " LOG.1 >LOG.1D 2>/dev/null"), "55\n");
  EXPECT_EQ(scratch.read("LOG.1D"), "");
  EXPECT_EQ(scratch.read("LOG.1"), log);
  // Sent to a file of its own, the screen is whole.
  EXPECT_EQ(shell_in(scratch, kVelko + " LOG.1 >screen 2>/dev/null"), "0\n");
  EXPECT_NE(scratch.read("screen").value_or("").find("Conversion complete."), std::string::npos);
}

// A new output may be read by whoever may read the log, and by nobody else; an output that
// is there already keeps its own mode.
TEST(RunFiles, ANewOutputGrantsNoPermissionTheLogDoesNot) {
  for (mode_t mode : {0600, 0640, 0644, 0666}) {
    SCOPED_TRACE(mode);
    ScratchDirectory scratch;
    scratch.write("LOG.1", kLog);
    ::chmod((scratch / "LOG.1").c_str(), mode);
    scratch.write("LOG.1D", "");
    ::chmod((scratch / "LOG.1D").c_str(), 0604);
    EXPECT_EQ(shell_in(scratch, "umask 022 && " + kVelko + " LOG.1 >/dev/null"), "0\n");
    struct stat upper, lower;
    ASSERT_EQ(::stat((scratch / "LOG.1U").c_str(), &upper), 0);
    ASSERT_EQ(::stat((scratch / "LOG.1D").c_str(), &lower), 0);
    EXPECT_EQ(upper.st_mode & 0777, mode & 0644);
    EXPECT_EQ(lower.st_mode & 0777, 0604u);
  }
}

// An output renamed while the run writes it: its lines are not where the user will look for
// them, and the run says so instead of ending with 0. The file the name then leads to is
// never taken for a second name of the closed one.
TEST(RunFiles, AnOutputRenamedWhileItIsWrittenEndsTheRunWithAnError) {
  ScratchDirectory scratch;
  scratch.write("other", "");
  std::string fifo = scratch / "LOG.1";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  StartedRun started(scratch.path(), {"LOG.1"}, std::nullopt, scratch / "err");
  int log = test_support::open_fifo_for_writing(fifo, 5000);
  ASSERT_GE(log, 0);
  wait_until([&] { return scratch.read("LOG.1U").has_value(); });
  ::rename((scratch / "LOG.1U").c_str(), (scratch / "kept").c_str());
  ::rename((scratch / "other").c_str(), (scratch / "LOG.1U").c_str());
  ::write(log, kLog.data(), kLog.size());
  ::close(log);
  wait_until([&] { return scratch.read("kept") == kUpper; });
  test_support::feed_fifo(fifo, kLog, 500);  // the lower pass's log, for a run that gets there
  EXPECT_EQ(started.wait(), 75);
  std::string errors = scratch.read("err").value_or("");
  EXPECT_NE(errors.find("LOG.1U: run-time error 75"), std::string::npos) << errors;
  EXPECT_NE(errors.find("renamed or removed"), std::string::npos) << errors;
  EXPECT_EQ(scratch.read("kept"), kUpper);
}

// A log rotated between the passes (renamed, and a new one made under its name) is never split
// into the lower file in place of the log the upper file came from.
TEST(RunFiles, ALogReplacedBetweenThePassesEndsTheRun) {
  ScratchDirectory scratch;
  scratch.write("LOG.1", kLog);
  ASSERT_EQ(::mkfifo((scratch / "LOG.1U").c_str(), 0600), 0);
  StartedRun started(scratch.path(), {"LOG.1"}, std::nullopt, scratch / "err");
  // The run holds its log open and waits for a reader of its upper file: rotate the log.
  wait_until([&] { return has_open(started.pid(), scratch / "LOG.1"); });
  ASSERT_EQ(::rename((scratch / "LOG.1").c_str(), (scratch / "LOG.1.old").c_str()), 0);
  scratch.write("LOG.1", "z another day\r\n");
  std::string upper = test_support::run_command("timeout 10 cat " + shell_quoted(scratch / "LOG.1U"));
  EXPECT_EQ(upper, kUpper);
  EXPECT_EQ(started.wait(), 75);
  std::string errors = scratch.read("err").value_or("");
  EXPECT_NE(errors.find("LOG.1: run-time error 75"), std::string::npos) << errors;
  EXPECT_NE(errors.find("replaced"), std::string::npos) << errors;
  EXPECT_EQ(scratch.read("LOG.1D"), std::nullopt);
}

// A second run on the same outputs, started while the first is in its lower pass, is refused
// before it changes any file: the first holds its upper file until it ends.
TEST(RunFiles, ASecondRunRefusedChangesNoFile) {
  ScratchDirectory scratch;
  ASSERT_EQ(::mkfifo((scratch / "LOG.1").c_str(), 0600), 0);
  scratch.write("LOG.2", "Z second\r\nz second\r\n");
  StartedRun first(scratch.path(), {"LOG.1"});
  ASSERT_TRUE(test_support::feed_fifo(scratch / "LOG.1", kLog, 5000));
  wait_until([&] { return scratch.read("LOG.1U") == kUpper; });
  // The lower pass reads its log, holding both outputs, and the second run's outputs are the
  // first's by second names.
  int log = test_support::open_fifo_for_writing(scratch / "LOG.1", 5000);
  ASSERT_GE(log, 0);
  wait_until([&] { return scratch.read("LOG.1D").has_value(); });
  ASSERT_EQ(::link((scratch / "LOG.1U").c_str(), (scratch / "LOG.2U").c_str()), 0);
  ASSERT_EQ(::link((scratch / "LOG.1D").c_str(), (scratch / "LOG.2D").c_str()), 0);
  Finished second = run_velko(scratch.path(), {"LOG.2"});
  EXPECT_EQ(second.status, 70) << second.errors;
  EXPECT_EQ(scratch.read("LOG.1U"), kUpper) << "the upper file is the first run's";
  ::write(log, kLog.data(), kLog.size());
  ::close(log);
  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(scratch.read("LOG.1D"), kLower);
}

}  // namespace
}  // namespace velko::e2e
