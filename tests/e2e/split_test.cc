// The real binary on real files: each case builds a scratch directory, runs velko in it with
// standard output to a file, and compares the exit status, every byte of standard output and
// every entry of the directory afterwards (so a source that changed, or an output file that
// should not exist, fails the case as surely as a wrong line).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/screens.h"
#include "velko_process.h"

namespace velko::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::crlf;
using test_support::error_screen;
using test_support::lf;
using test_support::Lines;
using test_support::lower_pass_error_screen;
using test_support::success_screen;
using test_support::operator+;

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += text;
  return out;
}

// The bytes from `first` to `last`, both included.
std::string byte_run(int first, int last) {
  std::string out;
  for (int b = first; b <= last; ++b)
    out += static_cast<char>(b);
  return out;
}

// What a case puts into its directory before the run.
struct Fixture {
  enum class Kind { file, read_only_file, directory, symlink, hard_link };
  Kind kind;
  std::string name;
  std::string data;  // the bytes of a file, or the target of a link
};

Fixture file(std::string name, std::string bytes) {
  return {Fixture::Kind::file, std::move(name), std::move(bytes)};
}
Fixture read_only_file(std::string name, std::string bytes) {
  return {Fixture::Kind::read_only_file, std::move(name), std::move(bytes)};
}
Fixture directory(std::string name) {
  return {Fixture::Kind::directory, std::move(name), ""};
}
Fixture symlink(std::string name, std::string target) {
  return {Fixture::Kind::symlink, std::move(name), std::move(target)};
}
Fixture hard_link(std::string name, std::string target) {
  return {Fixture::Kind::hard_link, std::move(name), std::move(target)};
}

void make(const ScratchDirectory& dir, const Fixture& f) {
  switch (f.kind) {
    case Fixture::Kind::file:
      dir.write(f.name, f.data);
      break;
    case Fixture::Kind::read_only_file:
      dir.write(f.name, f.data);
      fs::permissions(dir / f.name,
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
      break;
    case Fixture::Kind::directory:
      fs::create_directory(dir / f.name);
      break;
    case Fixture::Kind::symlink:
      fs::create_symlink(f.data, dir / f.name);
      break;
    case Fixture::Kind::hard_link:
      fs::create_hard_link(dir / f.data, dir / f.name);
      break;
  }
}

// Compares the directory entry by entry, so that a failure names the file.
void expect_entries(const ScratchDirectory& dir,
                    const std::map<std::string, std::string>& expected) {
  std::map<std::string, std::string> found = dir.entries();
  std::set<std::string> names;
  for (const auto& [name, _] : found)
    names.insert(name);
  for (const auto& [name, _] : expected)
    names.insert(name);
  auto entry = [](const std::map<std::string, std::string>& m, const std::string& name) {
    auto it = m.find(name);
    return it == m.end() ? std::string("absent") : it->second;
  };
  for (const std::string& name : names) {
    EXPECT_EQ(entry(found, name), entry(expected, name)) << "directory entry " << name;
  }
}

// A transfer log as drivers write it: upper- and lower-case code letters, a file name with a
// comma, a quoted name with a comma, an empty line, a line that starts with a digit, one
// with leading and trailing blanks, and a byte 26 after the last line.
const std::string kDszLog =
    "Z  46532 38400 bps 3324 cps   0 errors    66 1024 DSZ.COM 1177\r\n"
    "R  20123 115200 bps 20123 cps   0 errors     0 1024 V:\\UPLOAD\\ZLABP_13.ZIP 1177\r\n"
    "v      1     0 bps    0 cps   0 errors     0  128 s/n 666\r\n"
    "h   1000  9600 bps  960 cps   0 errors     0  128 C:\\BBS\\READ,ME.TXT 1177\r\n"
    "e      0  2400 bps    0 cps   9 errors     3  128 NEWS,\"C:\\IN\\MY,FILE.TXT\" , 77\r\n"
    "\r\n"
    "1995-03-04 end of batch\r\n"
    "  S   8192 14400 bps 1450 cps   0 errors     0 1024 /home/bbs/out/notes.txt 1177   \r\n"
    "z  12000 14400 bps 1400 cps   2 errors     1 1024 c:\\dl\\arc.zip 1177\r\n"
    "L   3072  2400 bps  230 cps   4 errors     2  128 C:\\UP\\PART.ARJ 1177\r\n"
    "\x1A";

const Lines kDszUpper = {
    "Z  46532 38400 bps 3324 cps   0 errors    66 1024 DSZ.COM 1177",
    "R  20123 115200 bps 20123 cps   0 errors     0 1024 V:\\UPLOAD\\ZLABP_13.ZIP 1177",
    "ME.TXT 1177",
    "C:\\IN\\MY,FILE.TXT",
    "77",
    "",
    "1995-03-04 end of batch",
    "S   8192 14400 bps 1450 cps   0 errors     0 1024 /home/bbs/out/notes.txt 1177",
    "L   3072  2400 bps  230 cps   4 errors     2  128 C:\\UP\\PART.ARJ 1177",
};

const Lines kDszLower = {
    "v      1     0 bps    0 cps   0 errors     0  128 s/n 666",
    "h   1000  9600 bps  960 cps   0 errors     0  128 C:\\BBS\\READ",
    "e      0  2400 bps    0 cps   9 errors     3  128 NEWS",
    "77",
    "",
    "1995-03-04 end of batch",
    "z  12000 14400 bps 1400 cps   2 errors     1 1024 c:\\dl\\arc.zip 1177",
};

const std::string kShortLog = "A first\r\nb second\r\n";
const Lines kShortUpper = {"A first"};
const Lines kShortLower = {"b second"};

// Bytes 0 to 255 in order: NUL is dropped, a line feed joins, CR ends the first item, and
// byte 26 ends the file after the second.
const Lines kFirstItemsOfEveryByte = {byte_run(1, 9) + byte_run(11, 12), byte_run(14, 25)};
// The same with byte 26 moved to the end: the comma (44) ends the second item, and the third
// runs from 45 to 255 (a quote and a blank in the middle of an item are ordinary bytes).
const Lines kItemsOfEveryByte = {byte_run(1, 9) + byte_run(11, 12),
                                 byte_run(14, 25) + byte_run(27, 43), byte_run(45, 255)};

const std::string kNulAndCtrlZ =
    std::string("AB\0CD\r\nef\0\r\n\0Zz\r\n\"Q\0R\",s\r\n", 26) + "xy\x1Azz\r\nQQ\r\n";

struct Case {
  const char* name;
  std::vector<Fixture> fixtures;
  Lines arguments;
  int status;
  std::string output;
  // The files that the run must leave with these bytes; every other entry of the directory
  // must be as it was before the run.
  std::map<std::string, std::string> written;
  // Standard error: the line that names the failure, a hint, a warning.
  Lines errors = {};
  bool needs_permission_bits = false;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

const std::string kLongName = repeat("DIR/", 74) + "LOG1";  // 300 bytes, 129 reached
const std::string kLongComponent(300, 'L');  // reduced to LLLLLLLL.LLL, and so is its U

const Case kCases[] = {
    // Successful runs.
    {"RealisticLog",
     {file("DSZLOG.1", kDszLog)},
     {"DSZLOG.1"},
     0,
     success_screen("DSZLOG.1", kDszUpper, kDszLower),
     {{"DSZLOG.1U", crlf(kDszUpper)}, {"DSZLOG.1D", crlf(kDszLower)}}},
    {"LowerCaseNameFindsTheFileAndWritesBesideIt",
     {file("log.1", kShortLog)},
     {"log.1"},
     0,
     success_screen("LOG.1", kShortUpper, kShortLower),
     {{"LOG.1U", crlf(kShortUpper)}, {"LOG.1D", crlf(kShortLower)}}},
    {"LongerOutputFilesEndWithExactlyTheLinesWritten",
     {file("LOG.1", kShortLog), file("LOG.1U", std::string(5000, 'x')),
      file("LOG.1D", std::string(5000, 'y'))},
     {"LOG.1"},
     0,
     success_screen("LOG.1", kShortUpper, kShortLower),
     {{"LOG.1U", crlf(kShortUpper)}, {"LOG.1D", crlf(kShortLower)}}},

    // A log named like an option, reached by its path, or after "--", which makes every
    // argument the name, a first one that begins with "--" included.
    {"ALogNamedLikeAnOptionSplitsByItsPath",
     {file("--help", kShortLog)},
     {"./--help"},
     0,
     success_screen("./--HELP", kShortUpper, kShortLower),
     {{"--HELPU", crlf(kShortUpper)}, {"--HELPD", crlf(kShortLower)}}},
    {"ALogNamedLikeAnOptionSplitsAfterTheEndOfTheOptions",
     {file("--help", kShortLog)},
     {"--", "--help"},
     0,
     success_screen("--HELP", kShortUpper, kShortLower),
     {{"--HELPU", crlf(kShortUpper)}, {"--HELPD", crlf(kShortLower)}}},

    // Names that cannot be used.
    {"NoArgument",
     {file("LOG.1", kShortLog)},
     {},
     52,
     error_screen(""),
     {},
     {"velko: run-time error 52: Bad file name or number",
      "velko: hint: no log was named; usage: velko NAME"}},
    {"MissingFile",
     {file("LOG.1", kShortLog)},
     {"NOTHERE.1"},
     53,
     error_screen("NOTHERE.1"),
     {},
     {"velko: NOTHERE.1: run-time error 53: File not found (No such file or directory)"}},
    {"MissingDirectory",
     {file("LOG.1", kShortLog)},
     {"nodir/log.1"},
     76,
     error_screen("NODIR/LOG.1"),
     {},
     {"velko: nodir/log.1: run-time error 76: Path not found"}},
    {"SourceIsADirectory",
     {directory("LOG.1")},
     {"LOG.1"},
     75,
     error_screen("LOG.1"),
     {},
     {"velko: LOG.1: run-time error 75: Path/File access error (Is a directory)"}},
    {"UpperFileIsReadOnly",
     {file("LOG.1", kShortLog), read_only_file("LOG.1U", "old\r\n")},
     {"LOG.1"},
     75,
     error_screen("LOG.1"),
     {},
     {"velko: LOG.1U: run-time error 75: Path/File access error (Permission denied)"},
     true},
    {"RefusedComma",
     {file("LOG,1", kShortLog)},
     {"LOG,1"},
     64,
     error_screen("LOG,1"),
     {},
     {"velko: LOG,1: run-time error 64: Bad file name",
      "velko: hint: LOG,1 holds ',', which a DOS name cannot; give the log a short name with a "
      "link: ln -s LOG,1 LOG1.1 && velko LOG1.1; or take the name as it is: velko --long-names "
      "LOG,1"}},
    {"RefusedQuote",
     {file("A\"B", kShortLog)},
     {"A\"B"},
     64,
     error_screen("A\"B"),
     {},
     {"velko: A\"B: run-time error 64: Bad file name",
      "velko: hint: 'A\"B' holds '\"', which a DOS name cannot; give the log a short name with a "
      "link: ln -s 'A\"B' AB.1 && velko AB.1; or take the name as it is: velko --long-names "
      "'A\"B'"}},
    {"RefusedBar",
     {file("X|Y", kShortLog)},
     {"X|Y"},
     64,
     error_screen("X|Y"),
     {},
     {"velko: X|Y: run-time error 64: Bad file name",
      "velko: hint: 'X|Y' holds '|', which a DOS name cannot; give the log a short name with a "
      "link: ln -s 'X|Y' XY.1 && velko XY.1; or take the name as it is: velko --long-names "
      "'X|Y'"}},
    {"RefusedTabFirst",
     {file("\tLOG.1", kShortLog), file("LOG.1", kShortLog)},
     {"\tLOG.1"},
     64,
     error_screen("\tLOG.1"),
     {},
     {"velko: \\x09LOG.1: run-time error 64: Bad file name",
      "velko: hint: $'\\x09LOG.1' holds byte 9, which a DOS name cannot; give the log a short name "
      "with a link: ln -s $'\\x09LOG.1' LOG.2 && velko LOG.2; or take the name as it is: velko "
      "--long-names $'\\x09LOG.1'"}},
    {"FullNameOver129Bytes",
     {file("LOG1", kShortLog)},
     {kLongName},
     64,
     error_screen(kLongName),
     {},
     {std::string("velko: " + kLongName + ": run-time error 64: Bad file name"),
      std::string("velko: hint: " + kLongName +
                  " is over 129 bytes as a full DOS name, with the current directory")}},

    // Linux names: the spelling typed finds the entry, and a long name is found by what it
    // reduces to but never written to for it.
    {"ALongNameTypedAsItIs",
     {file("longname1", kShortLog)},
     {"longname1"},
     0,
     success_screen("LONGNAME1", kShortUpper, kShortLower),
     {{"LONGNAME.1U", crlf(kShortUpper)}, {"LONGNAME.1D", crlf(kShortLower)}}},
    {"DirectoriesWithLongNamesTypedAsTheyAre",
     {directory("logs"), directory("logs/transfers"), file("logs/transfers/dsz.1", kShortLog)},
     {"logs/transfers/dsz.1"},
     0,
     success_screen("LOGS/TRANSFERS/DSZ.1", kShortUpper, kShortLower),
     {{"logs/transfers/DSZ.1U", crlf(kShortUpper)}, {"logs/transfers/DSZ.1D", crlf(kShortLower)}}},
    {"TheSpellingTypedWinsOverAnotherCase",
     {file("dszlog.1", kShortLog), file("DszLog.1", "Q not this one\r\n")},
     {"dszlog.1"},
     0,
     success_screen("DSZLOG.1", kShortUpper, kShortLower),
     {{"DSZLOG.1U", crlf(kShortUpper)}, {"DSZLOG.1D", crlf(kShortLower)}}},
    {"ALongNameReachedByIts8Dot3Form",
     {file("transfers1", kShortLog)},
     {"transfer.s1"},
     0,
     success_screen("TRANSFER.S1", kShortUpper, kShortLower),
     {{"TRANSFER.S1U", crlf(kShortUpper)}, {"TRANSFER.S1D", crlf(kShortLower)}}},
    {"LongNamesThatReduceToTheOutputNamesAreLeftAlone",
     {file("longname1", kShortLog), file("longname1u", "precious\r\n"),
      file("LongName1D", "precious too\r\n")},
     {"longname1"},
     0,
     success_screen("LONGNAME1", kShortUpper, kShortLower),
     {{"LONGNAME.1U", crlf(kShortUpper)}, {"LONGNAME.1D", crlf(kShortLower)}}},
    // A link is the entry its own name spells, wherever it leads: one spelled as typed is the
    // log even when it leads nowhere, and one that leads to a log is followed.
    {"ALinkSpelledAsTypedLeadingNowhereIsAMissingLog",
     {file("LOG.1", kShortLog), symlink("log.1", "gone")},
     {"log.1"},
     53,
     error_screen("LOG.1"),
     {},
     {"velko: log.1: run-time error 53: File not found (No such file or directory)"}},
    {"ALinkSpelledAsTypedIsFollowedToTheLog",
     {file("data", kShortLog), symlink("log.1", "data"), file("LOG.1", "Q not this one\r\n")},
     {"log.1"},
     0,
     success_screen("LOG.1", kShortUpper, kShortLower),
     {{"LOG.1U", crlf(kShortUpper)}, {"LOG.1D", crlf(kShortLower)}}},
    {"NineBytesBeforeTheDotIsStillABadName",
     {file("transfers.lo", kShortLog)},
     {"transfers.lo"},
     64,
     error_screen("TRANSFERS.LO"),
     {},
     {"velko: transfers.lo: run-time error 64: Bad file name",
      "velko: hint: transfers.lo has more than 8 bytes before a dot, which a DOS name cannot; give "
      "the log a short name with a link: ln -s transfers.lo transfer.1 && velko transfer.1; or "
      "take the name as it is: velko --long-names transfers.lo"}},

    // Output names that would overwrite the source.
    {"OutputNameReducesToTheSource",
     {file("LOG.123", kShortLog)},
     {"LOG.123"},
     55,
     error_screen("LOG.123"),
     {},
     {"velko: LOG.123U: run-time error 55: File already open",
      "velko: hint: the output name LOG.123U is LOG.123 as a DOS name (an extension keeps three "
      "bytes), the log's own name; give the log a name with a shorter extension: ln -s LOG.123 "
      "LOG.1 && velko LOG.1; or take the name as it is: velko --long-names LOG.123"}},
    {"LongComponentAndItsOutputNameReduceToTheSame8Dot3Name",
     {file("LLLLLLLL.LLL", kShortLog)},
     {kLongComponent},
     55,
     error_screen(kLongComponent),
     {},
     {std::string("velko: " + kLongComponent + "U: run-time error 55: File already open"),
      std::string("velko: hint: the output name " + kLongComponent +
                  "U is LLLLLLLL.LLL as a DOS name (an extension keeps three bytes), the log's own "
                  "name; give the log a name with a shorter extension: ln -s LLLLLLLL.LLL "
                  "LLLLLLLL.1 && velko LLLLLLLL.1")}},
    {"UpperFileIsASymlinkToTheSource",
     {file("LOG.1", kShortLog), symlink("LOG.1U", "LOG.1")},
     {"LOG.1"},
     55,
     error_screen("LOG.1"),
     {},
     {"velko: LOG.1U: run-time error 55: File already open"}},
    {"LowerFileIsAHardLinkToTheSource",
     {file("LOG.1", kShortLog), hard_link("LOG.1D", "LOG.1")},
     {"LOG.1"},
     55,
     lower_pass_error_screen("LOG.1", kShortUpper),
     {{"LOG.1U", crlf(kShortUpper)}},
     {"velko: LOG.1D: run-time error 55: File already open"}},

    // Bytes no log should hold.
    {"EveryByteValueInOrder",
     {file("LOG.1", byte_run(0, 255))},
     {"LOG.1"},
     0,
     success_screen("LOG.1", kFirstItemsOfEveryByte, kFirstItemsOfEveryByte),
     {{"LOG.1U", crlf(kFirstItemsOfEveryByte)}, {"LOG.1D", crlf(kFirstItemsOfEveryByte)}},
     {"velko: warning: LOG.1: line feeds without a carriage return do not end a line, so the lines "
      "around them join into one item; split it with line feeds as line ends: velko --lf LOG.1"}},
    {"EveryByteValueWithByte26Last",
     {file("LOG.1", byte_run(0, 25) + byte_run(27, 255) + "\x1A")},
     {"LOG.1"},
     0,
     success_screen("LOG.1", kItemsOfEveryByte, kItemsOfEveryByte),
     {{"LOG.1U", crlf(kItemsOfEveryByte)}, {"LOG.1D", crlf(kItemsOfEveryByte)}},
     {"velko: warning: LOG.1: line feeds without a carriage return do not end a line, so the lines "
      "around them join into one item; split it with line feeds as line ends: velko --lf LOG.1"}},
    {"NulDroppedAndByte26EndsTheFile",
     {file("LOG.1", kNulAndCtrlZ)},
     {"LOG.1"},
     0,
     success_screen("LOG.1", {"ABCD", "Zz", "QR"}, {"ef", "s", "xy"}),
     {{"LOG.1U", crlf({"ABCD", "Zz", "QR"})}, {"LOG.1D", crlf({"ef", "s", "xy"})}}},
    {"LineOf100000BytesWithoutCommasIsTooLong",
     {file("LOG.1", std::string(100000, 'A') + "\r\nB\r\n")},
     {"LOG.1"},
     5,
     error_screen("LOG.1"),
     {{"LOG.1U", ""}},
     {"velko: LOG.1: run-time error 5: Illegal function call"}},
};

class Split : public testing::TestWithParam<Case> {};

TEST_P(Split, StatusOutputAndFiles) {
  const Case& c = GetParam();
  if (c.needs_permission_bits && ::geteuid() == 0) {
    GTEST_SKIP() << "running as root, where permission bits do not stop a write";
  }
  ScratchDirectory dir;
  for (const Fixture& f : c.fixtures)
    make(dir, f);
  std::map<std::string, std::string> expected = dir.entries();
  for (const auto& [name, bytes] : c.written)
    expected[name] = "file " + bytes;

  Finished run = run_velko(dir.path(), c.arguments);

  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.output, c.output);
  expect_entries(dir, expected);
  EXPECT_EQ(run.errors, lf(c.errors));
}

INSTANTIATE_TEST_SUITE_P(Runs, Split, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

// A working directory of 150 bytes reads as DOS would show it, by the 8.3 forms of its
// components, and its full names stay within 129 bytes.
TEST(WorkingDirectory, ADeepOneReadsAsItsReducedNames) {
  ScratchDirectory dir;
  std::string deep = dir.path();
  for (const char* part :
       {"bulletin-board-nodes-one-to-fourteen", "transfer-logs-of-the-whole-night",
        "dsz-logs-of-every-node-on-the-bbs", "december-twenty-ninth-and-after"}) {
    deep += '/';
    deep += part;
    fs::create_directory(deep);
  }
  ASSERT_EQ(deep.size(), 150u);
  std::string inside = deep.substr(dir.path().size() + 1) + "/";
  dir.write(inside + "DSZLOG.1", kDszLog);

  Finished run = run_velko(deep, {"DSZLOG.1"});

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output, success_screen("DSZLOG.1", kDszUpper, kDszLower));
  EXPECT_EQ(dir.read(inside + "DSZLOG.1U"), crlf(kDszUpper));
  EXPECT_EQ(dir.read(inside + "DSZLOG.1D"), crlf(kDszLower));
  EXPECT_EQ(run.errors, "");
}

// Printing never fails: a device that discards the screen, or one that refuses every byte,
// leaves the run, its status and its files as they would be.
TEST(StandardOutput, ADeviceThatDiscardsOrRefusesTheScreenChangesNothingElse) {
  for (StandardOutput device : {StandardOutput::null_device, StandardOutput::full_device}) {
    SCOPED_TRACE(device == StandardOutput::null_device ? "/dev/null" : "/dev/full");
    ScratchDirectory dir;
    dir.write("DSZLOG.1", kDszLog);
    Finished run = run_velko(dir.path(), {"DSZLOG.1"}, device);
    EXPECT_EQ(run.status, 0);
    expect_entries(dir, {{"DSZLOG.1", "file " + kDszLog},
                         {"DSZLOG.1U", "file " + crlf(kDszUpper)},
                         {"DSZLOG.1D", "file " + crlf(kDszLower)}});
    // A screen that was lost is said to be, in one line at the end.
    std::string lost = std::to_string(success_screen("DSZLOG.1", kDszUpper, kDszLower).size());
    EXPECT_EQ(run.errors, device == StandardOutput::null_device
                              ? ""
                              : "velko: warning: standard output: " + lost +
                                    " bytes of the screen were lost (No space left on device)\n");
  }
}

// A file size limit of 1024 bytes stands in for a full disk: the upper file takes two
// 512-byte write-outs, the third is refused, and the bytes already written stay.
TEST(DiskFull, TheUpperFileKeepsWhatTheHostAcceptedAndTheRunEndsWithError61) {
  Lines lines(100, "A" + std::string(98, 'x'));
  std::string source = crlf(lines);
  ScratchDirectory dir;
  dir.write("LOG.1", source);

  Finished run = run_velko(dir.path(), {"LOG.1"}, StandardOutput::captured, 1024);

  EXPECT_EQ(run.status, 61);
  EXPECT_EQ(run.output, error_screen("LOG.1"));
  expect_entries(dir, {{"LOG.1", "file " + source}, {"LOG.1U", "file " + source.substr(0, 1024)}});
  EXPECT_EQ(run.errors, "velko: LOG.1U: run-time error 61: Disk full (File too large)\n");
}

// The upper summary outgrows the string space a little under 20,000 bytes. Where exactly
// depends on the length of the scratch directory's name, which each open file's record
// charges, so only the shape is fixed here: the failing item was written, nothing after it,
// and the lower pass never started.
TEST(StringSpace, AnUpperSummaryTooLargeEndsTheRunWithError14) {
  Lines lines;
  for (int i = 0; i < 300; ++i)
    lines.push_back("A" + std::string(98, 'x'));
  std::string source = crlf(lines);
  ScratchDirectory dir;
  dir.write("LOG.1", source);

  Finished run = run_velko(dir.path(), {"LOG.1"});

  EXPECT_EQ(run.status, 14);
  EXPECT_EQ(run.output, error_screen("LOG.1"));
  EXPECT_EQ(dir.read("LOG.1"), source);
  EXPECT_FALSE(dir.read("LOG.1D").has_value());
  std::string upper = dir.read("LOG.1U").value_or("absent");
  std::size_t written = upper.size() / 101;
  EXPECT_EQ(upper, source.substr(0, written * 101));
  EXPECT_GE(written, 190u);
  EXPECT_LE(written, 200u);
  EXPECT_EQ(run.errors,
            lf({"velko: LOG.1: run-time error 14: Out of string space",
                "velko: hint: LOG.1 is larger than the DOS rules let one run hold (the run "
                "stopped in its upper pass: LOG.1U holds only the " +
                    std::to_string(written) +
                    " items written before it stopped, and LOG.1D was not made); split it "
                    "without their limit: velko --large LOG.1"}));
}

// "--help" and "--version" alone (or -h and -V) answer on standard output and touch nothing; any
// other argument before the name that begins with "--" and is no option is refused with the usage
// line, and nothing is opened.
TEST(Options, HelpAndVersionAloneAnswerAndAnUnknownOptionIsRefused) {
  struct Row {
    Lines arguments;
    int status;
    std::string first_line;  // of standard output, or of standard error for a refusal
  };
  const Row rows[] = {
      {{"--help"}, 0, "Usage: velko NAME"},
      {{"-h"}, 0, "Usage: velko NAME"},
      {{"--version"}, 0, "velko " VELKO_VERSION},
      {{"-V"}, 0, "velko " VELKO_VERSION},
      {{"--helpx"}, 2, "velko: unknown option --helpx"},
      {{"--help", "x"}, 2, "velko: --help stands alone, with nothing before or after it"},
      {{"--version", "--help"},
       2,
       "velko: --version stands alone, with nothing before or after it"},
      {{"--lf", "--lff", "LOG.1"}, 2, "velko: unknown option --lff"},
      {{"--large", "--", "--x"}, 53, ""},
      {{"--long-names", "LOG.1", "LOG.2"},
       2,
       "velko: --long-names takes one name, and LOG.2 is a second one"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments.front() + (row.arguments.size() > 1 ? " ..." : ""));
    ScratchDirectory dir;
    dir.write("LOG.1", kShortLog);
    std::map<std::string, std::string> before = dir.entries();
    Finished run = run_velko(dir.path(), row.arguments);
    EXPECT_EQ(run.status, row.status);
    if (row.first_line.empty()) {
      // "--" ends the options: the name after it is split like any other.
      EXPECT_EQ(run.errors,
                "velko: --x: run-time error 53: File not found (No such file or "
                "directory)\n");
      EXPECT_EQ(run.output, error_screen("--X"));
    } else if (row.status == 0) {
      EXPECT_EQ(run.output.substr(0, run.output.find('\n')), row.first_line);
      EXPECT_EQ(run.output.find('\r'), std::string::npos) << "a plain Linux text, not the console";
      EXPECT_EQ(run.errors, "");
    } else {
      EXPECT_EQ(run.output, "");
      EXPECT_EQ(run.errors,
                row.first_line +
                    "\nUsage: velko [--lf] [--large] [--long-names] [--] NAME\nMore: velko "
                    "--help\n");
    }
    expect_entries(dir, before);
  }
}

// The answer to --help or --version that standard output refuses is said to be lost, and
// the status stays 0.
TEST(Options, AnAnswerLostOnStandardOutputIsSaidToBe) {
  for (const char* option : {"--help", "-V"}) {
    SCOPED_TRACE(option);
    ScratchDirectory dir;
    std::size_t size = run_velko(dir.path(), {option}).output.size();
    Finished run = run_velko(dir.path(), {option}, StandardOutput::full_device);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errors, "velko: warning: standard output: " + std::to_string(size) +
                              " bytes of the text were lost (No space left on device)\n");
    EXPECT_EQ(run_velko(dir.path(), {option}, StandardOutput::null_device).errors, "");
  }
}

}  // namespace
}  // namespace velko::e2e
