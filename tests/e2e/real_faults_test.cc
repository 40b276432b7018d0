// Real faults on real files: full and read-only file systems, files the user may not write,
// devices and FIFOs where files are expected, and a reader that goes away.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "support/fifo.h"
#include "support/screens.h"
#include "support/shell.h"
#include "support/sleep.h"
#include "support/small_disk.h"
#include "support/velko_binary.h"
#include "velko_process.h"

namespace velko::e2e {
namespace {

using test_support::kVelko;
using test_support::shell_quoted;
using test_support::sleep_ms;
using test_support::SmallDisk;
std::string shell(const std::string& command) {
  return test_support::run_command(command);
}

// Capitals and small letters, `count` lines of 101 bytes each way.
std::string mixed_log(int count = 40) {
  std::string log;
  for (int i = 0; i < count; ++i) {
    log += "Z " + std::string(97, char('a' + i % 26)) + "\r\n";
    log += "z " + std::string(97, char('A' + i % 26)) + "\r\n";
  }
  return log;
}

std::string lines_starting(const std::string& log, char first) {
  std::string out;
  for (std::size_t at = 0; at < log.size();) {
    std::size_t end = log.find("\r\n", at) + 2;
    if (log[at] == first) out += log.substr(at, end - at);
    at = end;
  }
  return out;
}

std::string read_file(const std::string& path) {
  std::string out;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    while (std::size_t n = std::fread(chunk, 1, sizeof chunk, f))
      out.append(chunk, n);
    std::fclose(f);
  }
  return out;
}

void write_file(const std::string& path, const std::string& bytes) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

TEST(RealFaults, AFullDiskKeepsWhatFitAndReportsDiskFull) {
  ScratchDirectory scratch;
  SmallDisk disk(scratch / "disk", "32k");  // eight pages
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  std::string log = mixed_log(80);  // four pages, two of them for the upper file
  write_file(disk / "LOG.1", log);
  // Leave one page free: the upper file fills it and the next write-out finds the disk full.
  shell("dd if=/dev/zero of=" + shell_quoted(disk / "filler") + " bs=4096 count=3 2>/dev/null");
  Finished run = run_velko(disk.path(), {"LOG.1"});
  EXPECT_EQ(run.status, 61) << run.errors;
  EXPECT_EQ(read_file(disk / "LOG.1"), log);
  std::string upper = read_file(disk / "LOG.1U");
  std::string expected = lines_starting(log, 'Z');
  EXPECT_GT(upper.size(), 0u);
  EXPECT_LT(upper.size(), expected.size());
  EXPECT_EQ(upper, expected.substr(0, upper.size())) << "a prefix of what it would have held";
  EXPECT_EQ(upper.size() % 512, 0u) << "the buffers the host took, whole";
  EXPECT_NE(run.output.find("An error occured."), std::string::npos);
  EXPECT_EQ(run.errors, "velko: LOG.1U: run-time error 61: Disk full (No space left on device)\n");
}

// The first line of `text`, with its line end, and the lines after it.
std::string first_line(const std::string& text) {
  return text.substr(0, text.find('\n') + 1);
}
std::string rest_of(const std::string& text) {
  return text.substr(text.find('\n') + 1);
}

TEST(RealFaults, AReadOnlyFileSystemRefusesTheOutput) {
  ScratchDirectory scratch;
  SmallDisk disk(scratch / "disk", "64k");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  write_file(disk / "LOG.1", mixed_log());
  ASSERT_EQ(shell("mount -o remount,ro " + shell_quoted(disk.path()) + " && echo ok"), "ok\n");
  Finished run = run_velko(disk.path(), {"LOG.1"});
  EXPECT_EQ(run.status, 70);  // permission denied: the disk is write-protected
  // The hint's link goes into the test's own home directory, which differs from host to host.
  EXPECT_EQ(first_line(run.errors),
            "velko: LOG.1U: run-time error 70: Permission denied (Read-only file system)\n");
  EXPECT_TRUE(rest_of(run.errors)
                  .starts_with("velko: hint: velko makes its outputs beside the log, and the "
                               "current directory is a directory you may not write; split the "
                               "log through a link in your home directory"))
      << run.errors;
  EXPECT_EQ(read_file(disk / "LOG.1"), mixed_log());
  EXPECT_NE(::access((disk / "LOG.1U").c_str(), F_OK), 0);
}

// How a test runs velko as a user whom permission bits bind: the command, or why there is
// none here. That is the test's own user, or nobody when the test is root, for whom the bits
// stop nothing. Nobody runs a copy in the scratch directory, which it may enter, since the
// build tree can lie in a directory that only root may enter.
struct OtherUser {
  std::string command;
  std::string why_not;
};

OtherUser velko_as_a_user(const ScratchDirectory& scratch) {
  if (geteuid() != 0) return {shell_quoted(kVelko), ""};
  if (shell("command -v setpriv").empty()) return {"", "running as root without setpriv"};
  ::chmod(scratch.path().c_str(), 0711);
  std::string copy = scratch / "velko";
  shell("cp " + shell_quoted(kVelko) + " " + shell_quoted(copy));
  std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups " + shell_quoted(copy);
  if (shell(command + " --version >/dev/null 2>&1; echo $?") != "0\n") {
    return {"",
            "user nobody cannot run velko here (the system's own directories are closed to it)"};
  }
  return {command, ""};
}

// The exit status, as the shell prints it, and standard error of velko run on `name` in
// `directory` (the scratch directory or one below it) as a user whom permission bits bind; or
// why that cannot be done here.
struct StatusAsAUser {
  std::string status;
  std::string errors;
  std::string why_not;
};

StatusAsAUser status_as_a_user(const ScratchDirectory& scratch, const std::string& name,
                               const std::string& directory = "") {
  OtherUser user = velko_as_a_user(scratch);
  if (user.command.empty()) return {"", "", user.why_not};
  std::string out =
      shell("cd " + shell_quoted(directory.empty() ? scratch.path() : directory) + " && { " +
            user.command + " " + name + " 2>&1 >/dev/null </dev/null; echo $?; }");
  std::size_t last = out.rfind('\n', out.size() - 2);
  std::size_t split = last == std::string::npos ? 0 : last + 1;
  return {out.substr(split), out.substr(0, split), ""};
}

TEST(RealFaults, AnOutputFileTheUserMayNotWrite) {
  ScratchDirectory scratch;
  scratch.write("LOG.1", mixed_log());
  scratch.write("LOG.1U", "keep me\r\n");
  ::chmod((scratch / "LOG.1U").c_str(), 0444);
  StatusAsAUser run = status_as_a_user(scratch, "LOG.1");
  if (!run.why_not.empty()) GTEST_SKIP() << run.why_not;
  EXPECT_EQ(run.status, "75\n");
  EXPECT_EQ(run.errors,
            "velko: LOG.1U: run-time error 75: Path/File access error (Permission denied)\n");
  EXPECT_EQ(scratch.read("LOG.1U"), "keep me\r\n");
  EXPECT_EQ(scratch.read("LOG.1"), mixed_log());
}

// The kinds of 75 that a user meets, told apart by the file and the host's reason.
TEST(RealFaults, ADirectoryTheUserMayNotWriteAndALogTheUserMayNotRead) {
  ScratchDirectory scratch;
  ::mkdir((scratch / "closed").c_str(), 0755);
  scratch.write("closed/LOG.1", mixed_log());
  scratch.write("LOG.2", mixed_log());
  OtherUser user = velko_as_a_user(scratch);
  if (!user.why_not.empty()) GTEST_SKIP() << user.why_not;
  ::chmod((scratch / "closed").c_str(), 0555);
  ::chmod((scratch / "LOG.2").c_str(), 0);

  StatusAsAUser closed = status_as_a_user(scratch, "LOG.1", scratch / "closed");
  EXPECT_EQ(closed.status, "75\n");
  EXPECT_EQ(first_line(closed.errors),
            "velko: LOG.1U: run-time error 75: Path/File access error (Permission denied)\n");
  EXPECT_TRUE(rest_of(closed.errors)
                  .starts_with("velko: hint: velko makes its outputs beside the log, and the "
                               "current directory is a directory you may not write; split the "
                               "log through a link in your home directory"))
      << closed.errors;
  StatusAsAUser unreadable = status_as_a_user(scratch, "log.2");
  EXPECT_EQ(unreadable.status, "75\n");
  EXPECT_EQ(unreadable.errors,
            "velko: log.2: run-time error 75: Path/File access error (Permission denied)\n");

  ::chmod((scratch / "closed").c_str(), 0755);
  EXPECT_EQ(scratch.read("closed/LOG.1"), mixed_log());
  EXPECT_FALSE(scratch.read("closed/LOG.1U").has_value());
  EXPECT_FALSE(scratch.read("LOG.2U").has_value());
}

// LOG.123 + U keeps three extension bytes and names the source again: the names alone refuse
// it, before any host call, even when the host would refuse to write the source anyway.
TEST(RealFaults, AnOutputNameThatIsAReadOnlySourceIsAlreadyOpen) {
  ScratchDirectory scratch;
  scratch.write("LOG.123", mixed_log());
  ::chmod((scratch / "LOG.123").c_str(), 0444);
  StatusAsAUser run = status_as_a_user(scratch, "LOG.123");
  if (!run.why_not.empty()) GTEST_SKIP() << run.why_not;
  EXPECT_EQ(run.status, "55\n");
  EXPECT_EQ(scratch.read("LOG.123"), mixed_log());
}

// A directory that the user may enter but not list, as one of mode 711 is to all but its
// owner: names spelled as they are on disk work in it, and a name that must be looked for
// among its entries is refused as an access error.
TEST(RealFaults, ADirectoryTheUserMaySearchButNotList) {
  ScratchDirectory scratch;
  ::mkdir((scratch / "locked").c_str(), 0755);
  ::mkdir((scratch / "locked/Sub").c_str(), 0755);
  scratch.write("locked/log.1", mixed_log());
  scratch.write("locked/Sub/LOG.1", mixed_log());
  OtherUser user = velko_as_a_user(scratch);
  if (!user.why_not.empty()) GTEST_SKIP() << user.why_not;
  // Search only, for whoever runs velko: the owner, or nobody.
  ::chmod((scratch / "locked").c_str(), 0111);
  ::chmod((scratch / "locked/Sub").c_str(), 0777);
  ::chmod(scratch.path().c_str(), 0711);
  struct {
    const char* name;
    const char* status;
  } const rows[] = {
      {"locked/LOG.1", "75\n"},      // the entry is log.1
      {"locked/sub/LOG.1", "75\n"},  // the directory is Sub
      {"locked/Sub/LOG.1", "0\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string status = shell("cd " + shell_quoted(scratch.path()) + " && " + user.command + " " +
                               row.name + " >/dev/null 2>&1 </dev/null; echo $?");
    EXPECT_EQ(status, row.status);
  }
  ::chmod((scratch / "locked").c_str(), 0755);
  EXPECT_EQ(scratch.read("locked/Sub/LOG.1U"), lines_starting(mixed_log(), 'Z'));
  EXPECT_EQ(scratch.read("locked/Sub/LOG.1D"), lines_starting(mixed_log(), 'z'));
  EXPECT_EQ(scratch.read("locked/log.1"), mixed_log());
}

// A drop box, which its users may write and search but not list (mode 733 for all but its
// owner): outputs made there beforehand are found by their DOS names and replaced, but a new
// one cannot be made, since only a listing tells that no entry answers to its name.
TEST(RealFaults, ADropBoxTakesOutputsMadeBeforehandButNoNewOne) {
  for (bool lower_made : {true, false}) {
    SCOPED_TRACE(lower_made ? "both outputs made beforehand" : "only the upper file made");
    ScratchDirectory scratch;
    ::mkdir((scratch / "box").c_str(), 0755);
    scratch.write("box/LOG.1", mixed_log());
    scratch.write("box/LOG.1U", "old\r\n");
    if (lower_made) scratch.write("box/LOG.1D", "old\r\n");
    OtherUser user = velko_as_a_user(scratch);
    if (!user.why_not.empty()) GTEST_SKIP() << user.why_not;
    ::chmod((scratch / "box/LOG.1U").c_str(), 0666);
    if (lower_made) ::chmod((scratch / "box/LOG.1D").c_str(), 0666);
    ::chmod((scratch / "box").c_str(), geteuid() == 0 ? 0733 : 0333);
    ::chmod(scratch.path().c_str(), 0711);
    std::string status = shell("cd " + shell_quoted(scratch / "box") + " && " + user.command +
                               " LOG.1 >/dev/null 2>&1 </dev/null; echo $?");
    ::chmod((scratch / "box").c_str(), 0755);
    EXPECT_EQ(status, lower_made ? "0\n" : "75\n");
    EXPECT_EQ(scratch.read("box/LOG.1U"), lines_starting(mixed_log(), 'Z'));
    if (lower_made) {
      EXPECT_EQ(scratch.read("box/LOG.1D"), lines_starting(mixed_log(), 'z'));
    } else {
      EXPECT_EQ(scratch.read("box/LOG.1D"), std::nullopt) << "no new file made";
    }
    EXPECT_EQ(scratch.read("box/LOG.1"), mixed_log());
  }
}

TEST(RealFaults, DevicesAsOutputFiles) {
  struct {
    const char* device;
    int status;
  } const rows[] = {
      {"/dev/full", 57},  // a device that takes nothing: a device error, not a full disk
      {"/dev/null", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.device);
    ScratchDirectory scratch;
    scratch.write("LOG.1", mixed_log());
    ASSERT_EQ(::symlink(row.device, (scratch / "LOG.1U").c_str()), 0);
    ASSERT_EQ(::symlink(row.device, (scratch / "LOG.1D").c_str()), 0);
    Finished run = run_velko(scratch.path(), {"LOG.1"});
    EXPECT_EQ(run.status, row.status);
    auto entries = scratch.entries();
    EXPECT_EQ(entries["LOG.1U"], std::string("symlink ") + row.device)
        << "the link is left as it was";
    EXPECT_EQ(entries["LOG.1D"], std::string("symlink ") + row.device);
    EXPECT_EQ(scratch.read("LOG.1"), mixed_log());
  }
}

TEST(RealFaults, AFifoAsTheSource) {
  ScratchDirectory scratch;
  ASSERT_EQ(::mkfifo((scratch / "LOG.1").c_str(), 0600), 0);
  std::string log = mixed_log();
  // Each pass opens the source anew and reads it to its end. The second writer may open the
  // FIFO only once the first pass has closed it, which is when the upper file is complete.
  std::string upper = lines_starting(log, 'Z');
  std::thread writer([&] {
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0;
           i < 500 && pass == 1 && scratch.read("LOG.1U").value_or("").size() < upper.size(); ++i) {
        sleep_ms(10);
      }
      if (!test_support::feed_fifo(scratch / "LOG.1", log)) return;
    }
  });
  Finished run = run_velko(scratch.path(), {"LOG.1"});
  writer.join();
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(scratch.read("LOG.1U"), lines_starting(log, 'Z'));
  EXPECT_EQ(scratch.read("LOG.1D"), lines_starting(log, 'z'));
}

TEST(RealFaults, AFileSizeLimitEndsTheRunAsAFullDiskDoes) {
  ScratchDirectory scratch;
  std::string log = mixed_log();
  scratch.write("LOG.1", log);
  // ulimit -f counts blocks of 1,024 bytes; the upper file needs four.
  std::string status = shell("cd " + shell_quoted(scratch.path()) + " && bash -c " +
                             shell_quoted("ulimit -f 1; exec " + kVelko + " LOG.1") +
                             " </dev/null 2>&1 >/dev/null; echo $?");
  EXPECT_EQ(status, "velko: LOG.1U: run-time error 61: Disk full (File too large)\n61\n")
      << "disk full, not killed by SIGXFSZ (153)";
  std::string upper = scratch.read("LOG.1U").value_or("");
  EXPECT_EQ(upper, lines_starting(log, 'Z').substr(0, 1024));
}

// A log that is a FIFO keeps the run waiting until it is fed. Whoever watches the screen through
// a pipe sees the banner before the wait, and keeps it when the run is killed; a standard output
// on disk could yet prove to be one of the run's outputs, and gets nothing until the run ends.
TEST(RealFaults, AFifoSourceShowsTheBannerBeforeItIsFedAndAKilledRunKeepsIt) {
  for (const char* redirection : {"| cat >out", ">out"}) {
    SCOPED_TRACE(redirection);
    ScratchDirectory scratch;
    ASSERT_EQ(::mkfifo((scratch / "LOG.1").c_str(), 0600), 0);
    // velko's own process id goes into velko.pid: it alone is killed, never another test's run.
    std::string pid = shell("cd " + shell_quoted(scratch.path()) +
                            " && { sh -c 'echo $$ >velko.pid; exec \"$0\" LOG.1 </dev/null "
                            "2>/dev/null' " +
                            shell_quoted(kVelko) + " " + redirection + " & echo $!; }");
    ASSERT_FALSE(pid.empty());
    pid.pop_back();
    for (int i = 0; i < 250 && scratch.read("velko.pid").value_or("").empty(); ++i)
      sleep_ms(20);
    std::string velko_pid = scratch.read("velko.pid").value_or("");
    ASSERT_FALSE(velko_pid.empty());
    velko_pid.pop_back();
    bool piped = redirection[0] == '|';
    const std::string shown = piped ? test_support::crlf(test_support::banner("LOG.1")) : "";
    for (int i = 0; i < 250 && scratch.read("out").value_or("") !=
                                   test_support::crlf(test_support::banner("LOG.1"));
         ++i) {
      if (!piped && i == 25) break;  // half a second: long enough for a banner to show
      sleep_ms(20);
    }
    EXPECT_EQ(scratch.read("out"), shown) << "before the run waits for its log";
    // Through the pipe, the run is the pipeline's first process: kill velko itself.
    shell("kill -TERM " + velko_pid + " " + pid + " 2>/dev/null");
    for (int i = 0; i < 250 && shell("kill -0 " + pid + " 2>/dev/null && echo on") == "on\n"; ++i)
      sleep_ms(20);
    EXPECT_EQ(scratch.read("out"), shown) << "after the run is killed";
  }
}

TEST(RealFaults, AReaderThatGoesAwayLosesOnlyTheScreen) {
  ScratchDirectory scratch;
  std::string log = mixed_log();
  scratch.write("LOG.1", log);
  std::string status =
      shell("bash -c " + shell_quoted("cd " + shell_quoted(scratch.path()) + " && " + kVelko +
                                      " LOG.1 </dev/null 2>/dev/null | head -c1 "
                                      ">/dev/null; echo ${PIPESTATUS[0]}"));
  EXPECT_EQ(status, "0\n");
  EXPECT_EQ(scratch.read("LOG.1U"), lines_starting(log, 'Z'));
  EXPECT_EQ(scratch.read("LOG.1D"), lines_starting(log, 'z'));
}

// A screen kept in a file on a full disk is cut, and one line at the end says so, with the bytes
// lost and the host's reason; the outputs and the exit status are as the run left them, a
// failed run's line and hint coming first. A reader that closed its pipe is told nothing.
TEST(RealFaults, AScreenCutOnAFullDiskIsSaidToBeCutAtTheEnd) {
  ScratchDirectory scratch;
  SmallDisk disk(scratch / "disk", "8k");  // two pages
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  shell("dd if=/dev/zero of=" + shell_quoted(disk / "filler") + " bs=4096 count=2 2>/dev/null");
  std::string log = mixed_log();
  write_file(scratch / "LOG.1", log);
  std::string velko = shell_quoted(kVelko);
  std::string run = "cd " + shell_quoted(scratch.path()) + " && " + velko;
  std::string report = shell_quoted(disk / "report.txt");

  EXPECT_EQ(shell(run + " LOG.1 >" + report + " 2>errors; echo $?"), "0\n");
  std::string kept = read_file(disk / "report.txt");
  std::string upper = read_file(scratch / "LOG.1U"), lower = read_file(scratch / "LOG.1D");
  Finished whole = run_velko(scratch.path(), {"LOG.1"});  // the screen, now on a free disk
  ASSERT_LT(kept.size(), whole.output.size());
  EXPECT_EQ(
      read_file(scratch / "errors"),
      "velko: warning: standard output: " + std::to_string(whole.output.size() - kept.size()) +
          " bytes of the screen were lost (No space left on device)\n");
  EXPECT_EQ(upper, read_file(scratch / "LOG.1U"));
  EXPECT_EQ(lower, read_file(scratch / "LOG.1D"));
  EXPECT_FALSE(upper.empty() || lower.empty());
  EXPECT_EQ(read_file(scratch / "LOG.1"), log);

  // A failed run: its line, then the warning.
  EXPECT_EQ(shell(run + " nosuch.1 >" + report + " 2>errors; echo $?"), "53\n");
  std::string errors = read_file(scratch / "errors");
  EXPECT_TRUE(errors.starts_with(
      "velko: nosuch.1: run-time error 53: File not found (No such file or directory)\n"
      "velko: warning: standard output: "))
      << errors;
  EXPECT_TRUE(errors.ends_with(" bytes of the screen were lost (No space left on device)\n"))
      << errors;

  // A closed pipe is no loss to tell of.
  EXPECT_EQ(shell("bash -c " + shell_quoted(run + " LOG.1 2>errors | true; echo ${PIPESTATUS[0]}")),
            "0\n");
  EXPECT_EQ(read_file(scratch / "errors"), "");
}

}  // namespace
}  // namespace velko::e2e
