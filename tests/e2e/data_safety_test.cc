// Nothing lost by a careless redirection, a second name, a second run or a hostile directory:
// the real binary on real files, with the shell's own redirections and another user's links.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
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

std::string shell(const std::string& command) {
  return test_support::run_command(command);
}

const std::string kLog = "Z upper one\r\nz lower one\r\n9 both\r\nZ upper two\r\n";
const std::string kUpper = "Z upper one\r\n9 both\r\nZ upper two\r\n";
const std::string kLower = "z lower one\r\n9 both\r\n";

// How a run from the shell ended: its status and what it left on standard error.
struct ShellRun {
  std::string status;
  std::string errors;
};

// Runs `command` (velko's path and arguments, with redirections of its own) in `scratch`, with
// standard error to a file outside it.
ShellRun run_in(const ScratchDirectory& scratch, const std::string& command) {
  std::string errors = scratch.path() + ".err";
  std::string status = shell("cd " + shell_quoted(scratch.path()) + " && " + command + " 2>" +
                             shell_quoted(errors) + " </dev/null; echo $?");
  std::string text = shell("cat " + shell_quoted(errors) + "; rm -f " + shell_quoted(errors));
  return {status, text};
}

// The run's line on standard error gives error `number`, whichever file it names.
bool reports(const ShellRun& run, int number) {
  std::string error = ": run-time error " + std::to_string(number) + ":";
  std::size_t at = run.errors.find(error);
  return run.errors.starts_with("velko: ") && at != std::string::npos && run.errors.find('\n') > at;
}

// Standard output redirected to the log or to an output: the screen's text would be read back
// as items or mixed into an output. Nothing is written to it, not even the banner.
TEST(DataSafety, StandardOutputThatIsAFileOfTheRunGetsNothing) {
  struct {
    const char* redirection;
    const char* file;
    std::string left;  // what the redirected file holds afterwards
  } const rows[] = {
      {">> LOG.1", "LOG.1", kLog},
      {"1<> LOG.1", "LOG.1", kLog},  // neither cut nor appended to by the shell
      {"> LOG.1U", "LOG.1U", ""},
      {"> LOG.1D", "LOG.1D", ""},  // a slip for >LOG.1.D, say
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.redirection);
    ScratchDirectory scratch;
    scratch.write("LOG.1", kLog);
    ShellRun run = run_in(scratch, shell_quoted(kVelko) + " LOG.1 " + row.redirection);
    EXPECT_EQ(run.status, "55\n");
    EXPECT_TRUE(reports(run, 55)) << run.errors;
    EXPECT_EQ(scratch.read(row.file), row.left);
    EXPECT_EQ(scratch.read("LOG.1"), kLog);
  }
}

// A second name of the upper file, as a link gives it: the lower pass must not cut what the
// upper pass wrote, though the upper file is closed by then.
TEST(DataSafety, AnOutputThatIsAFileOpenedEarlierInTheRunIsRefused) {
  for (bool symbolic : {false, true}) {
    SCOPED_TRACE(symbolic ? "symbolic link" : "hard link");
    ScratchDirectory scratch;
    scratch.write("LOG.1", kLog);
    scratch.write("LOG.1U", "old\r\n");
    std::string upper = scratch / "LOG.1U", lower = scratch / "LOG.1D";
    ASSERT_EQ(symbolic ? ::symlink("LOG.1U", lower.c_str()) : ::link(upper.c_str(), lower.c_str()),
              0);
    Finished run = run_velko(scratch.path(), {"LOG.1"});
    EXPECT_EQ(run.status, 55) << run.errors;
    EXPECT_EQ(scratch.read("LOG.1U"), kUpper);
    EXPECT_EQ(scratch.read("LOG.1"), kLog);
  }
}

// Another terminal ran `rm -rf logs && mkdir logs` under the run's feet: the directory the run
// is in has no name any more, and a relative name must not be read from the root instead.
TEST(DataSafety, ACurrentDirectoryThatWasRemovedIsUnavailable) {
  ScratchDirectory scratch;
  scratch.write("LOG.1", kLog);
  std::string gone = scratch / "gone";
  ASSERT_EQ(::mkdir(gone.c_str(), 0755), 0);
  struct {
    std::string name;
    const char* status;
  } const rows[] = {
      {"LOG.1", "68\n"},
      {"SUB\\LOG.1", "68\n"},
      {scratch / "LOG.1", "0\n"},  // a full name needs no current directory
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string status = shell("cd " + shell_quoted(gone) + " && rmdir " + shell_quoted(gone) +
                               " && " + shell_quoted(kVelko) + " " + shell_quoted(row.name) +
                               " </dev/null >/dev/null 2>&1; echo $?; mkdir " + shell_quoted(gone));
    EXPECT_EQ(status, row.status);
  }
  EXPECT_NE(::access("/LOG.1U", F_OK), 0) << "nothing written at the root";
  EXPECT_EQ(scratch.read("LOG.1U"), kUpper);
}

// Whether another process holds `path` under a writer's lock.
bool locked_elsewhere(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  bool held = ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type == F_WRLCK;
  ::close(fd);
  return held;
}

// Two runs on one output: the first holds it from its open to its close, a second is refused
// at once and cuts nothing, and the first one's lock goes when it is killed.
TEST(DataSafety, AnOutputThatAnotherRunWritesIsRefusedUntilThatRunEnds) {
  ScratchDirectory scratch;
  ASSERT_EQ(::mkfifo((scratch / "LOG.1").c_str(), 0600), 0);
  scratch.write("LOG.1U", "the first run's\r\n");
  scratch.write("LOG.2", kLog);
  // The second run's upper file is the first run's, by a second name.
  ASSERT_EQ(::link((scratch / "LOG.1U").c_str(), (scratch / "LOG.2U").c_str()), 0);

  // The first run holds its upper file open while it waits for the rest of its log.
  StartedRun first(scratch.path(), {"LOG.1"});
  int fifo = test_support::open_fifo_for_writing(scratch / "LOG.1", 5000);
  ASSERT_GE(fifo, 0);
  ASSERT_EQ(::write(fifo, "Z first\r\n", 9), 9);
  bool held = false;
  for (int i = 0; i < 250 && !(held = locked_elsewhere(scratch / "LOG.1U")); ++i)
    sleep_ms(20);
  EXPECT_TRUE(held) << "the first run holds its output under a lock";

  Finished second = run_velko(scratch.path(), {"LOG.2"});
  EXPECT_EQ(second.status, 70) << second.errors;
  EXPECT_EQ(scratch.read("LOG.1U"), "the first run's\r\n") << "nothing cut";

  first.kill();
  ::close(fifo);
  Finished third = run_velko(scratch.path(), {"LOG.2"});
  EXPECT_EQ(third.status, 0) << third.errors;
  EXPECT_EQ(scratch.read("LOG.2U"), kUpper);
}

// A link that leads nowhere, or round in a circle, is an access error, and nothing is created
// where a dangling link points.
TEST(DataSafety, LinksThatLeadNowhereAreAccessErrors) {
  struct {
    const char* what;
    const char* link;
    const char* target;
  } const rows[] = {
      {"dangling upper file", "LOG.1U", "made-through-the-link"},
      {"dangling into a missing directory", "LOG.1U", "nodir/made"},
      {"upper file a loop", "LOG.1U", "LOG.1U"},
      {"lower file a loop of two", "LOG.1D", "LOOP"},
      {"log a loop", "LOG.1", "LOG.1"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ScratchDirectory scratch;
    if (std::string(row.link) != "LOG.1") scratch.write("LOG.1", kLog);
    ASSERT_EQ(::symlink(row.target, (scratch / row.link).c_str()), 0);
    if (std::string(row.target) == "LOOP") ::symlink(row.link, (scratch / "LOOP").c_str());
    Finished run = run_velko(scratch.path(), {"LOG.1"});
    EXPECT_EQ(run.status, 75) << run.errors;
    EXPECT_EQ(::access((scratch / "made-through-the-link").c_str(), F_OK), -1);
    EXPECT_EQ(scratch.entries()[row.link], std::string("symlink ") + row.target);
  }
}

// A link that another user planted in a directory others may write is not followed: root
// running velko there would write the upper items into whatever file the link names. Links
// made by the run's own user, or in a directory only its owner may write, are followed.
TEST(DataSafety, AnotherUsersLinkInASharedDirectoryIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's link needs root";
  struct {
    const char* what;
    mode_t mode;
    bool directory_of_nobody;
    bool link_of_nobody;
    int status;
  } const rows[] = {
      {"world-writable, nobody's link", 0777, false, true, 75},
      {"group-writable, nobody's link", 0775, false, true, 75},
      {"sticky, nobody's link", 01777, false, true, 75},
      {"world-writable, root's own link", 0777, false, false, 0},
      // The directory's owner may replace anything in it, root's link or not.
      {"nobody's own directory, nobody's link", 0755, true, true, 75},
      {"nobody's own directory, root's link", 0755, true, false, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    ScratchDirectory scratch;
    ::chmod(scratch.path().c_str(), 0711);
    std::string shared = scratch / "shared";
    ASSERT_EQ(::mkdir(shared.c_str(), 0755), 0);
    // Nobody's group may write a group-writable one.
    ASSERT_EQ(::chown(shared.c_str(), row.directory_of_nobody ? 65534 : 0, 65534), 0);
    ASSERT_EQ(::chmod(shared.c_str(), row.mode), 0);
    scratch.write("victim", "precious\r\n");
    scratch.write("shared/LOG.1", kLog);
    // The link is given to nobody as it is, so that nobody need not be able to run a program
    // here (on some systems nobody may not even load the C library).
    std::string link = shared + "/LOG.1U";
    ASSERT_EQ(::symlink((scratch / "victim").c_str(), link.c_str()), 0);
    if (row.link_of_nobody) {
      ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    }
    Finished run = run_velko(shared, {"LOG.1"});
    EXPECT_EQ(run.status, row.status) << run.errors;
    EXPECT_EQ(scratch.read("victim"), row.status == 0 ? kUpper : "precious\r\n");
  }
}

// A start held to too little memory (the loader's needs and a little more) ends with a status
// and its line, never a signal: every limit that lets velko's code run gives start-up's own
// failure or a whole run. The program is built without the sanitizers for this.
TEST(DataSafety, AStartWithoutMemoryEndsWithAStatusAndItsLine) {
  const std::string velko = VELKO_UNSANITIZED_BINARY;
  ScratchDirectory scratch;
  scratch.write("LOG.1", kLog);
  int runs = 0, whole = 0;
  for (const char* limit : {"-v", "-d"}) {
    for (const char* arguments : {"--version", "LOG.1"}) {
      bool velko_ran = false;
      for (int kib = 64; kib <= 8192; kib += 64) {
        SCOPED_TRACE(std::string("ulimit ") + limit + " " + std::to_string(kib) + "; velko " +
                     arguments);
        ShellRun run = run_in(
            scratch, "bash -c " +
                         shell_quoted(std::string("ulimit ") + limit + " " + std::to_string(kib) +
                                      "; exec " + velko + " " + arguments) +
                         " >/dev/null");
        // The loader's own ends, at limits too low for it: it cannot map a library (127), or it
        // dies setting up the process (139). Above the first limit that lets velko's own code
        // run, every run is velko's.
        if (!velko_ran && (run.status == "127\n" || run.status == "139\n")) continue;
        velko_ran = true;
        ++runs;
        if (run.status == "0\n") {
          ++whole;
          break;
        }
        EXPECT_EQ(run.status, "1\n");
        EXPECT_EQ(run.errors, "velko: internal error 0x9802: Out of memory\n");
      }
    }
  }
  EXPECT_EQ(whole, 4) << "each starts once it has the memory";
  EXPECT_GT(runs, whole) << "some limit let velko start but not run";
}

// Runs of NUL bytes, as a crash leaves them, are dropped as the item rules drop single ones,
// across buffer edges, inside quotes and before a line end.
TEST(DataSafety, RunsOfNulBytesAreDropped) {
  std::string nuls(5000, '\0');
  ScratchDirectory scratch;
  scratch.write("LOG.1", "Z a" + nuls + "b\r\n" + nuls + "\r\n\"z" + nuls + ",q\"\r\n" + nuls +
                             "y" + std::string(700, '\0') + "\r\n" + nuls);
  Finished run = run_velko(scratch.path(), {"LOG.1"});
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(scratch.read("LOG.1U"), "Z ab\r\n\r\n\r\n");
  EXPECT_EQ(scratch.read("LOG.1D"), "\r\nz,q\r\ny\r\n\r\n");
}

}  // namespace
}  // namespace velko::e2e
