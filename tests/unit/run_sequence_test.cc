#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/fake_run.h"

namespace velko {
namespace {

using test_support::banner;
using test_support::crlf;
using test_support::FakeRun;
using test_support::kErrorScreen;
using test_support::Lines;
using test_support::lines_of;
using test_support::operator+;

TEST(RunSequence, SplitsItemsByTheCaseOfTheirFirstByte) {
  FakeRun r;
  r.host.add_file("/w/LOG.1",
                  "Z  46532 38400 bps 3324 cps   0 errors    66 1024 DSZ.COM 1177\r\n"
                  "h 1000 9600 bps,\"c:\\up\\a,b.zip\"\r\n"
                  "9 digits\r\n"
                  "\r\n"
                  "Zebra\r\n"
                  "\xE9t\xE9\r\n");
  EXPECT_EQ(r.run({"log.1"}), 0);
  Lines upper = {"Z  46532 38400 bps 3324 cps   0 errors    66 1024 DSZ.COM 1177", "9 digits", "",
                 "Zebra", "\xE9t\xE9"};
  Lines lower = {"h 1000 9600 bps", "c:\\up\\a,b.zip", "9 digits", "", "\xE9t\xE9"};
  EXPECT_EQ(r.file("LOG.1U"), crlf(upper));
  EXPECT_EQ(r.file("LOG.1D"), crlf(lower));
  EXPECT_EQ(r.output(), crlf(banner("LOG.1") + Lines{"LOG.1U:"} + upper + Lines{"", "LOG.1D:"} +
                             lower + Lines{"", "", "Conversion complete."}));
}

TEST(RunSequence, AnEmptySourceGivesEmptyFilesAndEmptySummaries) {
  for (std::string source : {"", "\x1A rest"}) {
    FakeRun r;
    r.host.add_file("/w/LOG.1", source);
    EXPECT_EQ(r.run({"LOG.1"}), 0);
    EXPECT_TRUE(r.has("LOG.1U") && r.file("LOG.1U").empty());
    EXPECT_TRUE(r.has("LOG.1D") && r.file("LOG.1D").empty());
    EXPECT_EQ(r.output(), crlf(banner("LOG.1") +
                               Lines{"LOG.1U:", "", "LOG.1D:", "", "", "Conversion complete."}));
  }
}

TEST(RunSequence, ReadsTheNameFromTheCommandTail) {
  struct {
    Lines arguments;
    std::string scanning;
  } const cases[] = {
      {{"  log.1"}, "LOG.1"},
      {{"my", "log.1"}, "MY LOG.1"},
      {{"log.1 "}, "LOG.1 "},
      {{"log.1\r", "ignored"}, "LOG.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scanning);
    FakeRun r;
    r.host.add_file("/w/" + c.scanning, "a\r\nB\r\n");
    EXPECT_EQ(r.run(c.arguments), 0);
    EXPECT_EQ(r.file(c.scanning + "U"), "B\r\n");
    EXPECT_EQ(r.file(c.scanning + "D"), "a\r\n");
    EXPECT_EQ(lines_of(r.output())[4], "SCANNING " + c.scanning);
  }
}

TEST(RunSequence, FindsTheSourceWhateverItsCaseAndWritesUpperCaseNames) {
  FakeRun r;
  r.host.add_file("/w/dszlog.1", "a\r\n");
  EXPECT_EQ(r.run({"DszLog.1"}), 0);
  EXPECT_TRUE(r.has("DSZLOG.1U"));
  EXPECT_TRUE(r.has("DSZLOG.1D"));
  EXPECT_EQ(r.file("dszlog.1"), "a\r\n");
}

TEST(RunSequence, EveryFailureShowsTheSameErrorScreenAndExitsWithItsNumber) {
  struct {
    const char* what;
    Lines arguments;
    int status;
    std::string scanning;
  } const cases[] = {
      {"no name", {}, 52, ""},
      {"blanks only", {"   "}, 52, ""},
      {"no such file", {"NOTHERE.1"}, 53, "NOTHERE.1"},
      {"a tab first", {"\tLOG.1"}, 64, "\tLOG.1"},
      {"no such directory", {"NODIR\\LOG.1"}, 76, "NODIR\\LOG.1"},
      {"another drive", {"A:LOG.1"}, 68, "A:LOG.1"},
      {"a device that cannot read", {"SCRN:"}, 54, "SCRN:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRun r;
    r.host.add_file("/w/LOG.1", "a\r\n");
    EXPECT_EQ(r.run(c.arguments), c.status);
    EXPECT_EQ(r.output(), crlf(banner(c.scanning) + kErrorScreen));
    EXPECT_EQ(r.host.calls(HostCall::create_file), 0);
    EXPECT_EQ(r.host.open_handles(), 0);
  }
}

// The trap is armed before anything else: even the name's own failure, a command tail too
// long for a byte string, leads to the error screen, shown before the banner could be.
TEST(RunSequence, ACommandTailTooLongForAStringShowsTheErrorScreen) {
  FakeRun r;
  EXPECT_EQ(r.run({std::string(40000, 'A')}), 5);
  EXPECT_EQ(r.output(), crlf(kErrorScreen));
}

TEST(RunSequence, RefusesAnOutputNameThatIsTheSourceItself) {
  FakeRun r;
  r.host.add_file("/w/LOG.123", "a\r\nB\r\n");
  EXPECT_EQ(r.run({"LOG.123"}), 55);  // LOG.123U keeps three extension bytes: LOG.123
  EXPECT_EQ(r.file("LOG.123"), "a\r\nB\r\n");
  EXPECT_EQ(r.host.calls(HostCall::write_file), 0);
  EXPECT_EQ(r.host.calls(HostCall::truncate_file), 0);
  EXPECT_EQ(r.output(), crlf(banner("LOG.123") + kErrorScreen));
}

TEST(RunSequence, RefusesAnOutputFileThatIsALinkToTheSource) {
  FakeRun r;
  r.host.add_file("/w/LOG.1", "a\r\nB\r\n");
  r.host.add_link("/w/LOG.1", "/w/LOG.1U");
  EXPECT_EQ(r.run({"LOG.1"}), 55);
  EXPECT_EQ(r.file("LOG.1"), "a\r\nB\r\n");
  EXPECT_FALSE(r.has("LOG.1D"));
}

// Standard output redirected to a file of the run gets nothing, not even the banner held
// before the files are opened; the cause is on standard error.
TEST(RunSequence, StandardOutputThatIsAFileOfTheRunGetsNothing) {
  for (const char* file : {"LOG.1", "LOG.1U", "LOG.1D"}) {
    SCOPED_TRACE(file);
    FakeRun r;
    r.host.add_file("/w/LOG.1", "a\r\nB\r\n");
    if (!r.has(file)) r.host.add_file(std::string("/w/") + file, "");
    r.host.set_standard_output_file(std::string("/w/") + file);
    EXPECT_EQ(r.run({"LOG.1"}), 55);
    EXPECT_EQ(r.output(), "");
    EXPECT_EQ(r.host.standard_error(),
              std::string("velko: ") + file + ": run-time error 55: File already open\n");
    EXPECT_EQ(r.file("LOG.1"), "a\r\nB\r\n");
  }
}

TEST(RunSequence, AFailureInTheLowerPassKeepsTheUpperFileAndSummary) {
  FakeRun r;
  r.host.add_file("/w/LOG.1", "A\r\nb\r\n");
  r.host.fail(HostCall::create_file, 2, EACCES);
  EXPECT_EQ(r.run({"LOG.1"}), 75);
  EXPECT_EQ(r.file("LOG.1U"), "A\r\n");
  EXPECT_EQ(r.output(), crlf(banner("LOG.1") + Lines{"LOG.1U:", "A", ""} + kErrorScreen));
  EXPECT_EQ(r.host.open_handles(), 0);
}

TEST(RunSequence, AnExistingLongerOutputFileEndsWithExactlyTheLinesWritten) {
  FakeRun r;
  r.host.add_file("/w/LOG.1", "A\r\n");
  r.host.add_file("/w/LOG.1U", std::string(5000, 'x'));
  r.host.add_file("/w/LOG.1D", std::string(5000, 'y'));
  EXPECT_EQ(r.run({"LOG.1"}), 0);
  EXPECT_EQ(r.file("LOG.1U"), "A\r\n");
  EXPECT_EQ(r.file("LOG.1D"), "");
}

TEST(RunSequence, ANameThatDoesNotFitAfterScanningStartsOnTheNextLine) {
  std::string fits = "";
  for (int i = 0; i < 33; ++i)
    fits += "./";
  fits += "LOG.1";                     // 71 bytes
  std::string too_long = "./" + fits;  // 73 bytes
  for (const std::string& name : {fits, too_long}) {
    FakeRun r;
    r.host.add_file("/w/LOG.1", "");
    EXPECT_EQ(r.run({name}), 0);
    Lines lines = lines_of(r.output());
    if (name.size() <= 71) {
      EXPECT_EQ(lines[4], "SCANNING " + name);
    } else {
      EXPECT_EQ(lines[4], "SCANNING ");
      EXPECT_EQ(lines[5], name);
    }
  }
}

// The failure points of the string space. Each append of an item of l bytes to a summary of
// S bytes needs, at its peak, the summary, the item, S + l, one byte and S + l + 1 bytes at
// once, beside the names and the two open files' records; the item's read and its case test
// need less. The numbers below were worked out from those charges by hand, for the source
// C:\W\LOG.1.
std::string lines_of_99(char first, int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += first + std::string(98, 'x') + "\r\n";
  return text;
}

TEST(StringSpaceLimits, TheUpperPassFailsAtItsTwoHundredthItem) {
  FakeRun r;
  r.host.add_file("/w/LOG.1", lines_of_99('A', 300));
  EXPECT_EQ(r.run({"LOG.1"}), 14);
  // The item whose append failed was written first.
  EXPECT_EQ(r.file("LOG.1U"), lines_of_99('A', 200));
  EXPECT_FALSE(r.has("LOG.1D"));
  EXPECT_EQ(r.output(), crlf(banner("LOG.1") + kErrorScreen));
}

TEST(StringSpaceLimits, TheUpperSummaryStaysAliveDuringTheLowerPass) {
  FakeRun r;
  r.host.add_file("/w/LOG.1", lines_of_99('A', 120) + lines_of_99('a', 300));
  EXPECT_EQ(r.run({"LOG.1"}), 14);
  EXPECT_EQ(r.file("LOG.1U"), lines_of_99('A', 120));
  EXPECT_EQ(r.file("LOG.1D"), lines_of_99('a', 160));
}

TEST(StringSpaceLimits, EveryChargeOfAnItemCounts) {
  // 150 capitals, 140 small letters and "p", then one long item of small letters. At 30,880
  // bytes it is read, tested and written, and its append is refused as too long (error 5);
  // one byte more and the 12 bytes of its case test no longer fit beside it (error 14), so
  // it is never written.
  std::string head = lines_of_99('A', 150) + lines_of_99('a', 140) + "p\r\n";
  std::string lower = lines_of_99('a', 140) + "p\r\n";
  for (std::size_t length : {30880, 30881}) {
    SCOPED_TRACE(length);
    FakeRun r;
    std::string last = "q" + std::string(length - 1, 'z');
    r.host.add_file("/w/LOG.1", head + last + "\r\n");
    bool fits = length == 30880;
    EXPECT_EQ(r.run({"LOG.1"}), fits ? 5 : 14);
    EXPECT_EQ(r.file("LOG.1D"), fits ? lower + last + "\r\n" : lower);
  }
}

}  // namespace
}  // namespace velko
