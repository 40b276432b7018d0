// How real runs end: a full disk at the last close, the key-wait prompt, break keys and a
// killed run, with the real binary on real files and a real terminal.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "support/sleep.h"
#include "support/small_disk.h"
#include "support/velko_binary.h"
#include "tmux_pane.h"

namespace velko {
namespace {

namespace fs = std::filesystem;
using test_support::kVelko;
using test_support::Pane;
using test_support::run_command;
using test_support::shell_quoted;
using test_support::sleep_ms;
using test_support::text_of;

// A file system of 64 KiB, mounted for the test, holding a source and a filler that leaves
// no room: the source "A CR LF z , SP" sends the upper pass to the error screen (error 62,
// input past end) with the line "A" still in the upper file's buffer, and writing that line
// out when the ending closes the file finds the disk full.
class FullDisk {
 public:
  explicit FullDisk(const fs::path& dir) : disk_(dir.string(), "64k") {
    if (!disk_.mounted()) return;
    std::ofstream(dir / "LOG.1", std::ios::binary) << "A\r\nz, ";
    run_command("dd if=/dev/zero of=" + shell_quoted(disk_ / "filler") + " bs=4096 2>/dev/null");
  }
  bool mounted() const { return disk_.mounted(); }

 private:
  test_support::SmallDisk disk_;
};

const std::regex kDiskFullReport(
    "Disk full in line No line number in module VELKO    at address [0-9A-F]{4}:[0-9A-F]{4}");

// Starts velko on the full disk in the pane, with the terminal's settings noted before and
// after it, and waits until it asks for a key.
bool start_full_disk_run(Pane& pane) {
  return pane.run("clear\ncd disk\nstty -g > ../before\n" + kVelko +
                      " LOG.1\necho $? > ../status\nstty -g > ../after\necho after the run",
                  false) &&
         pane.wait_for_text("Hit any key to return to system");
}

class Ending : public test_support::TmuxTest {};

TEST_F(Ending, AFullDiskAtTheLastCloseGivesAReportAndWaitsForAKey) {
  Pane pane(80, 25);
  FullDisk disk(pane.dir() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  ASSERT_TRUE(start_full_disk_run(pane));
  auto rows = pane.screen();
  // The error screen ends with an empty line; the report's first line end adds another.
  int prompt = 0;
  while (prompt < 25 && text_of(rows[prompt]) != "Hit any key to return to system")
    ++prompt;
  ASSERT_LT(prompt, 25);
  EXPECT_EQ(text_of(rows[prompt - 1]), "");
  EXPECT_TRUE(std::regex_match(text_of(rows[prompt - 2]), kDiskFullReport))
      << text_of(rows[prompt - 2]);
  EXPECT_EQ(text_of(rows[prompt - 3]), "");
  EXPECT_EQ(text_of(rows[prompt - 4]), "");
  EXPECT_EQ(text_of(rows[prompt - 5]), "through the issue tracker of the velko project.");
  // Keys typed during the pause are thrown away: wait it out, then press one.
  sleep_ms(400);
  EXPECT_EQ(pane.file("status"), "") << "the run must wait for a key";
  EXPECT_EQ(pane.show("#{cursor_flag}"), "0") << "the screen is given back only after the key";
  pane.send_keys("q");
  ASSERT_TRUE(pane.wait_until_finished());
  EXPECT_EQ(pane.file("status"), "62\n");  // the first error of the run
  EXPECT_EQ(pane.file("before"), pane.file("after"));
  EXPECT_EQ(pane.show("#{cursor_flag}"), "1");
  rows = pane.screen();
  // Below the restored screen, the cause on standard error: the first error, as the status.
  EXPECT_EQ(text_of(rows[prompt + 1]), "velko: LOG.1: run-time error 62: Input past end of file");
  EXPECT_EQ(text_of(rows[prompt + 2]), "after the run");
  EXPECT_EQ(rows[prompt + 2][0].fg, -1);
}

TEST_F(Ending, RedirectedTheReportGoesIntoTheFileAndNothingWaits) {
  // Named as a pane's directory is, so that it goes even when this process does not get to it.
  fs::path dir = fs::temp_directory_path() / ("velko-tmux-" + std::to_string(getpid()) + "-out");
  struct Removed {
    fs::path dir;
    ~Removed() { fs::remove_all(dir); }
  } removed{dir};
  FullDisk disk(dir / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  std::string status =
      run_command("cd " + shell_quoted((dir / "disk").string()) + " && timeout 20 " + kVelko +
                  " LOG.1 > ../out < /dev/null; echo $?");
  EXPECT_EQ(status, "62\n");
  std::ifstream in(dir / "out", std::ios::binary);
  std::string out{std::istreambuf_iterator<char>(in), {}};
  std::size_t report = out.rfind("\r\n\r\nDisk full");
  ASSERT_NE(report, std::string::npos) << out;
  std::string last = out.substr(report + 4);
  EXPECT_TRUE(std::regex_match(last.substr(0, last.size() - 2), kDiskFullReport)) << last;
  EXPECT_EQ(last.substr(last.size() - 2), "\r\n");
  EXPECT_EQ(out.find("Hit any key"), std::string::npos);
}

// Standard input from a file, standard output the terminal: the report is on the screen, and
// nobody is there to press a key, so none is asked for.
TEST_F(Ending, WithStandardInputRedirectedTheReportShowsAndNothingWaits) {
  Pane pane(80, 25);
  FullDisk disk(pane.dir() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  ASSERT_TRUE(pane.run("clear\ncd disk\n" + kVelko + " LOG.1 < /dev/null\necho $? > ../status"))
      << "the run waited";
  EXPECT_EQ(pane.file("status"), "62\n");
  bool report = false, prompt = false;
  for (const auto& row : pane.screen()) {
    report = report || std::regex_match(text_of(row), kDiskFullReport);
    prompt = prompt || text_of(row) == "Hit any key to return to system";
  }
  EXPECT_TRUE(report);
  EXPECT_FALSE(prompt);
}

TEST_F(Ending, BreakKeysDuringARunChangeNothing) {
  Pane pane(80, 25);
  ASSERT_EQ(::mkfifo((pane.dir() / "LOG.1").c_str(), 0600), 0);
  ASSERT_TRUE(pane.run("clear\n" + kVelko + " LOG.1\necho $? > status", false));
  // Each pass waits on the FIFO for a writer; break keys come while it waits.
  for (int pass = 0; pass < 2; ++pass) {
    sleep_ms(300);
    pane.send_keys("C-c");
    pane.send_keys("C-\\\\");
    sleep_ms(100);
    ASSERT_TRUE(test_support::feed_fifo(pane.dir() / "LOG.1", "A upper\r\nb lower\r\n"))
        << "pass " << pass + 1 << " never opened the log";
  }
  ASSERT_TRUE(pane.wait_until_finished());
  EXPECT_EQ(pane.file("status"), "0\n");
  EXPECT_EQ(pane.file("LOG.1U"), "A upper\r\n");
  EXPECT_EQ(pane.file("LOG.1D"), "b lower\r\n");
  EXPECT_TRUE(pane.wait_for_text("Conversion complete.", 1000));
}

TEST_F(Ending, AKilledRunLeavesTheTerminalAsItWas) {
  Pane pane(80, 25);
  FullDisk disk(pane.dir() / "disk");
  if (!disk.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (needs root)";
  ASSERT_TRUE(start_full_disk_run(pane));
  sleep_ms(200);
  std::string pid = pane.pid_of("velko");
  ASSERT_FALSE(pid.empty());
  run_command("kill -TERM " + pid);
  ASSERT_TRUE(pane.wait_until_finished());
  EXPECT_EQ(pane.file("status"), "143\n");  // died of SIGTERM
  EXPECT_EQ(pane.file("before"), pane.file("after"));
  EXPECT_EQ(pane.show("#{cursor_flag} #{scroll_region_upper},#{scroll_region_lower}"), "1 0,24");
  ASSERT_TRUE(pane.wait_for_text("after the run", 1000));
  for (const auto& row : pane.screen()) {
    if (text_of(row) == "after the run") {
      EXPECT_EQ(row[0].fg, -1);
      EXPECT_EQ(row[0].bg, -1);
    }
  }
}

}  // namespace
}  // namespace velko
