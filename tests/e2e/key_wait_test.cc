// The key wait of the real binary on a pseudo-terminal that the test plays: which keys end it,
// which are thrown away, and that it waits on a standard input that does not block. A file-size
// limit of 0 makes the error screen's ending fail to write the upper file out, which gives a
// fatal report and then the key wait.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/fifo.h"
#include "support/pty.h"
#include "support/sleep.h"
#include "support/velko_binary.h"
#include "velko_process.h"

namespace velko::e2e {
namespace {

using test_support::kReportLeftOver;
using test_support::kVelko;
using test_support::Pty;
using test_support::sleep_ms;

// An upper item, then an item of blanks at the end: error 62 with "A" still in the buffer.
const std::string kFailingLog = "A\r\nz, ";
const std::string kPrompt = "Hit any key to return to system";

// Runs velko on LOG.1 in `dir` under sh on `pty` with no room for any file, answers its cursor
// query, and has the script report the status and, in hex, what was left in the terminal's
// input for the next reader.
void start(Pty& pty, const ScratchDirectory& dir, bool read_what_is_left = true) {
  std::string script = "ulimit -f 0; " + kVelko + " LOG.1; echo \"@@status $?\"";
  if (read_what_is_left) {
    script += "; " + std::string(kReportLeftOver);
  }
  pty.start_program({"/bin/sh", "-c", script}, {"TERM=xterm-256color", "LC_ALL=C.UTF-8"},
                    dir.path());
  if (pty.wait_for("\033[6n")) pty.type("\033[1;1R");
}

// Two-byte UTF-8 characters, the ones whose lead byte is the lowest there is among them
// included: each is one key, read whole, and nothing of it is left for the shell.
TEST(KeyWait, ATwoByteCharacterIsOneKey) {
  for (const char* key : {"\xC2\xA3", "\xC2\xB0", "\xC3\xA9"}) {
    SCOPED_TRACE(key);
    ScratchDirectory dir;
    dir.write("LOG.1", kFailingLog);
    Pty pty;
    start(pty, dir);
    ASSERT_TRUE(pty.wait_for(kPrompt));
    sleep_ms(300);  // past the pause
    pty.type(key);
    EXPECT_EQ(pty.wait(), 0);
    EXPECT_NE(pty.output().find("@@status 62"), std::string::npos);
    EXPECT_EQ(left_over(pty), "");
  }
}

// Keys typed while the run went on are thrown away when it waits for a key: only one pressed
// after the prompt ends the wait.
TEST(KeyWait, KeysTypedBeforeThePromptDoNotEndTheWait) {
  ScratchDirectory dir;
  ASSERT_EQ(::mkfifo((dir / "LOG.1").c_str(), 0600), 0);
  Pty pty;
  start(pty, dir);
  ASSERT_TRUE(pty.wait_for("SCANNING LOG.1"));
  pty.type("xy");
  sleep_ms(100);
  ASSERT_TRUE(test_support::feed_fifo(dir / "LOG.1", kFailingLog));
  ASSERT_TRUE(pty.wait_for(kPrompt));
  EXPECT_EQ(pty.wait(500), 1000) << "a key typed before the prompt ended the wait";
  pty.type("q");
  EXPECT_EQ(pty.wait(), 0);
  EXPECT_NE(pty.output().find("@@status 62"), std::string::npos);
  EXPECT_EQ(left_over(pty), "") << "neither the keys typed before nor the one that ended it";
}

// Another program may leave the terminal's line non-blocking for everyone who shares it: a
// read that finds no key yet is no end of the input, and the wait goes on until a key comes.
TEST(KeyWait, ANonBlockingStandardInputIsWaitedOn) {
  ScratchDirectory dir;
  dir.write("LOG.1", kFailingLog);
  Pty pty;
  ::fcntl(pty.terminal(), F_SETFL, ::fcntl(pty.terminal(), F_GETFL) | O_NONBLOCK);
  start(pty, dir, false);
  ASSERT_TRUE(pty.wait_for(kPrompt));
  EXPECT_EQ(pty.wait(500), 1000) << "the wait ended without a key";
  pty.type("q");
  EXPECT_EQ(pty.wait(), 0);
  EXPECT_NE(pty.output().find("@@status 62"), std::string::npos);
}

}  // namespace
}  // namespace velko::e2e
