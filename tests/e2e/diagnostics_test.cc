// What a run says on standard error, from the real binary on real files: the line that names a
// failure's file and the host's reason, the hint that follows a failure the user can remove
// (and whose command, run as given, then works), and the warning for line feeds alone. The
// screen, the files and the exit status stay as they are without these lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/hint_commands.h"
#include "support/screens.h"
#include "support/shell.h"
#include "support/velko_binary.h"
#include "velko_process.h"

namespace velko::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::crlf;
using test_support::error_screen;
using test_support::lf;
using test_support::Lines;
using test_support::remedies_of;
using test_support::replaced;
using test_support::shell_quoted;
using test_support::success_screen;

const std::string kLog = "Z 1024 DSZ.COM\r\nz 512 notes.txt\r\n";

struct HintCase {
  const char* name;
  Lines directories;  // made first, in order
  Lines logs;         // files holding kLog, unless `log_bytes` is given
  Lines arguments;
  int status;
  std::string scanning;  // the name on the screen's SCANNING line
  Lines errors;          // $DIR stands for the scratch directory
  bool run_the_remedy = true;
  std::string log_bytes = kLog;
};

void PrintTo(const HintCase& c, std::ostream* os) {
  *os << c.name;
}

// 300 lines of 101 bytes: the upper summary outgrows the string space.
const std::string kLargeLog = [] {
  std::string log;
  for (int i = 0; i < 300; ++i)
    log += "Z" + std::string(98, 'x') + "\r\n";
  return log;
}();

std::string deep(int levels) {
  std::string path;
  for (int i = 0; i < levels; ++i)
    path += "DIR/";
  return path;
}
Lines deep_directories(int levels) {
  Lines dirs;
  for (int i = 1; i <= levels; ++i)
    dirs.push_back(deep(i));
  return dirs;
}

const HintCase kHintCases[] = {
    // An output name that folds back onto the log: a three-byte extension and U.
    {"ProtocolDotLog",
     {},
     {"protocol.log"},
     {"protocol.log"},
     55,
     "PROTOCOL.LOG",
     {"velko: PROTOCOL.LOGU: run-time error 55: File already open",
      "velko: hint: the output name PROTOCOL.LOGU is PROTOCOL.LOG as a DOS name (an extension "
      "keeps three bytes), the log's own name; give the log a name with a shorter extension: "
      "ln -s protocol.log protocol.1 && velko protocol.1; or take the name as it is: velko "
      "--long-names protocol.log"}},
    {"DszlogDotTxt",
     {},
     {"dszlog.txt"},
     {"dszlog.txt"},
     55,
     "DSZLOG.TXT",
     {"velko: DSZLOG.TXTU: run-time error 55: File already open",
      "velko: hint: the output name DSZLOG.TXTU is DSZLOG.TXT as a DOS name (an extension keeps "
      "three bytes), the log's own name; give the log a name with a shorter extension: ln -s "
      "dszlog.txt dszlog.1 && velko dszlog.1; or take the name as it is: velko --long-names "
      "dszlog.txt"}},
    // A short name is new to velko: no entry answers to it in any case, and its outputs
    // replace nothing.
    {"DszlogDotTxtBesideOtherLogsOfItsShortNames",
     {},
     {"dszlog.txt", "DSZLOG.1", "DSZLOG.2U"},
     {"dszlog.txt"},
     55,
     "DSZLOG.TXT",
     {"velko: DSZLOG.TXTU: run-time error 55: File already open",
      "velko: hint: the output name DSZLOG.TXTU is DSZLOG.TXT as a DOS name (an extension keeps "
      "three bytes), the log's own name; give the log a name with a shorter extension: ln -s "
      "dszlog.txt dszlog.3 && velko dszlog.3; or take the name as it is: velko --long-names "
      "dszlog.txt"}},
    {"Node1DotLogWithItsShortNameTaken",
     {},
     {"NODE1.LOG", "NODE1.1"},
     {"NODE1.LOG"},
     55,
     "NODE1.LOG",
     {"velko: NODE1.LOGU: run-time error 55: File already open",
      "velko: hint: the output name NODE1.LOGU is NODE1.LOG as a DOS name (an extension keeps "
      "three bytes), the log's own name; give the log a name with a shorter extension: ln -s "
      "NODE1.LOG NODE1.2 && velko NODE1.2; or take the name as it is: velko --long-names "
      "NODE1.LOG"}},

    // Names that have no DOS form, a rule each.
    {"MoreThanEightBytesBeforeADot",
     {},
     {"transfers.log"},
     {"transfers.log"},
     64,
     "TRANSFERS.LOG",
     {"velko: transfers.log: run-time error 64: Bad file name",
      "velko: hint: transfers.log has more than 8 bytes before a dot, which a DOS name cannot; "
      "give the log a short name with a link: ln -s transfers.log transfer.1 && velko "
      "transfer.1; or take the name as it is: velko --long-names transfers.log"}},
    {"MoreThanEightBytesBeforeADotInADirectory",
     {"logs"},
     {"logs/hslink-doc-sample.log"},
     {"logs/hslink-doc-sample.log"},
     64,
     "LOGS/HSLINK-DOC-SAMPLE.LOG",
     {"velko: logs/hslink-doc-sample.log: run-time error 64: Bad file name",
      "velko: hint: hslink-doc-sample.log has more than 8 bytes before a dot, which a DOS name "
      "cannot; give the log a short name with a link: ln -s hslink-doc-sample.log "
      "logs/hslinkdo.1 && velko logs/hslinkdo.1; or take the name as it is: velko "
      "--long-names logs/hslink-doc-sample.log"}},
    {"ASecondDot",
     {},
     {"a.b.c"},
     {"a.b.c"},
     64,
     "A.B.C",
     {"velko: a.b.c: run-time error 64: Bad file name",
      "velko: hint: a.b.c has a second dot, which a DOS name cannot; give the log a short name "
      "with a link: ln -s a.b.c a.1 && velko a.1; or take the name as it is: velko "
      "--long-names a.b.c"}},
    {"ALeadingDot",
     {},
     {".dszlog"},
     {".dszlog"},
     64,
     ".DSZLOG",
     {"velko: .dszlog: run-time error 64: Bad file name",
      "velko: hint: .dszlog begins with a dot, which a DOS name cannot; give the log a short "
      "name with a link: ln -s .dszlog dszlog.1 && velko dszlog.1; or take the name as it is: "
      "velko --long-names .dszlog"}},
    {"ADotDirectory",
     {".bbs", ".bbs/logs"},
     {".bbs/logs/dszlog.1"},
     {".bbs/logs/dszlog.1"},
     64,
     ".BBS/LOGS/DSZLOG.1",
     {"velko: .bbs/logs/dszlog.1: run-time error 64: Bad file name",
      "velko: hint: .bbs begins with a dot, which a DOS name cannot; cd into the directory: cd "
      "./.bbs && velko logs/dszlog.1; or take the name as it is: velko --long-names "
      ".bbs/logs/dszlog.1"}},
    {"ADotDirectoryAndALongName",
     {".bbs"},
     {".bbs/transfers.log"},
     {".bbs/transfers.log"},
     64,
     ".BBS/TRANSFERS.LOG",
     {"velko: .bbs/transfers.log: run-time error 64: Bad file name",
      "velko: hint: .bbs begins with a dot, which a DOS name cannot; cd into the directory and "
      "give the log a short name with a link: cd ./.bbs && ln -s transfers.log transfer.1 && "
      "velko transfer.1; or take the name as it is: velko --long-names .bbs/transfers.log"}},
    {"ARefusedByte",
     {},
     {"log;1"},
     {"log;1"},
     64,
     "LOG;1",
     {"velko: log;1: run-time error 64: Bad file name",
      "velko: hint: 'log;1' holds ';', which a DOS name cannot; give the log a short name with a "
      "link: ln -s 'log;1' log1.1 && velko log1.1; or take the name as it is: velko "
      "--long-names 'log;1'"}},
    {"ARefusedControlByte",
     {},
     {"dsz\x01log"},
     {"dsz\x01log"},
     64,
     "DSZ\x01LOG",
     {"velko: dsz\\x01log: run-time error 64: Bad file name",
      "velko: hint: $'dsz\\x01log' holds byte 1, which a DOS name cannot; give the log a short "
      "name with a link: ln -s $'dsz\\x01log' dszlog.1 && velko dszlog.1; or take the name as "
      "it is: velko --long-names $'dsz\\x01log'"}},
    {"OverTheFullNameLimit",
     deep_directories(30),
     {deep(30) + "LOG1"},
     {deep(30) + "LOG1"},
     64,
     deep(30) + "LOG1",
     {"velko: " + deep(30) + "LOG1: run-time error 64: Bad file name",
      "velko: hint: " + deep(30) +
          "LOG1 is over 129 bytes as a full DOS name, with the current directory; reach the log "
          "by a shorter path, such as a link in your home directory: ln -s $DIR/" +
          deep(30) +
          "LOG1 ~/LOG1.1 && cd && velko LOG1.1; or take the name as it is: velko "
          "--long-names " +
          deep(30) + "LOG1"}},

    // A log too large for one run, cut into parts that each fit.
    {"ALogTooLarge",
     {},
     {"big.1"},
     {"big.1"},
     14,
     "BIG.1",
     {"velko: big.1: run-time error 14: Out of string space",
      "velko: hint: big.1 is larger than the DOS rules let one run hold (the run stopped in its "
      "upper pass: BIG.1U holds only the 200 items written before it stopped, and BIG.1D was "
      "not made); split it without their limit: velko --large big.1"},
     true,
     kLargeLog},

    // No name at all.
    {"NoName",
     {},
     {},
     {},
     52,
     "",
     {"velko: run-time error 52: Bad file name or number",
      "velko: hint: no log was named; usage: velko NAME"},
     false},

    // Causes that no hint covers: the line alone.
    {"AMissingLog",
     {},
     {},
     {"nosuch.1"},
     53,
     "NOSUCH.1",
     {"velko: nosuch.1: run-time error 53: File not found (No such file or directory)"},
     false},
    {"ABadNameThatIsNotThere",
     {},
     {},
     {"transfers.log"},
     64,
     "TRANSFERS.LOG",
     {"velko: transfers.log: run-time error 64: Bad file name",
      "velko: hint: transfers.log has more than 8 bytes before a dot, which a DOS name cannot; "
      "give the log a short name with a link"},
     false},
};

// The files a case makes before its run.
void make_case(const ScratchDirectory& dir, const HintCase& c) {
  for (const std::string& d : c.directories)
    fs::create_directory(dir / d);
  for (const std::string& log : c.logs)
    dir.write(log, c.log_bytes);
}

// The case's log split whole: the lines of its upper and of its lower file (its lines hold no
// comma and no quote, so each is one item).
std::pair<std::string, std::string> whole_split(const HintCase& c) {
  Lines items = test_support::lines_of(c.log_bytes);
  return {crlf(test_support::kept(items, true)), crlf(test_support::kept(items, false))};
}

class Hint : public testing::TestWithParam<HintCase> {};

TEST_P(Hint, NamesTheCauseAndItsRemedyWorks) {
  const HintCase& c = GetParam();
  ScratchDirectory dir;
  make_case(dir, c);
  std::map<std::string, std::string> before = dir.entries();

  Finished run = run_velko(dir.path(), c.arguments);

  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.output, error_screen(c.scanning));
  EXPECT_EQ(run.errors, replaced(lf(c.errors), "$DIR", dir.path()));
  std::map<std::string, std::string> after = dir.entries();
  if (c.status == 14) after.erase("BIG.1U");  // what fitted was written
  EXPECT_EQ(after, before);

  if (!c.run_the_remedy) return;
  // Each command, run by bash where the run was, writes the log's whole split into two new
  // files and makes nothing else but a link: nothing there before is changed.
  auto [upper, lower] = whole_split(c);
  for (const std::string& remedy : remedies_of(run.errors)) {
    SCOPED_TRACE(remedy);
    ScratchDirectory fresh;
    make_case(fresh, c);
    fs::create_directory(fresh / "home");
    std::map<std::string, std::string> made = fresh.entries();
    std::string bin = fs::path(test_support::kVelko).parent_path();
    std::string script =
        "cd " + shell_quoted(fresh.path()) + " && export PATH=" + shell_quoted(bin) +
        ":\"$PATH\" HOME=" + shell_quoted(fresh / "home") + " && { " +
        replaced(remedy, dir.path(), fresh.path()) + "; } </dev/null >/dev/null 2>&1; echo $?";
    EXPECT_EQ(test_support::run_command("bash -c " + shell_quoted(script)), "0\n");
    expect_whole_splits(made, fresh.entries(), upper, lower);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, Hint, testing::ValuesIn(kHintCases),
                         [](const testing::TestParamInfo<HintCase>& info) {
                           return std::string(info.param.name);
                         });

const std::string kWarning =
    ": line feeds without a carriage return do not end a line, so the lines around them join "
    "into one item; split it with line feeds as line ends: velko --lf ";

// A log of LF line ends splits as its rules say, into one item, and is named with a warning;
// the same log with CR LF is split by lines and gets none.
TEST(LineFeedWarning, ALogOfLineFeedsAloneIsNamedAndOneOfCrLfIsNot) {
  struct Row {
    const char* log;
    Lines upper, lower;
    std::string errors;
  } const rows[] = {
      {"Z one\nz two\nR three\n",
       {"Z onez twoR three"},
       {},
       "velko: warning: xfer.1" + kWarning + "xfer.1\n"},
      {"Z one\r\nz two\r\nR three\r\n", {"Z one", "R three"}, {"z two"}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.log);
    ScratchDirectory dir;
    dir.write("xfer.1", row.log);
    Finished run = run_velko(dir.path(), {"xfer.1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, success_screen("XFER.1", row.upper, row.lower));
    EXPECT_EQ(dir.read("XFER.1U"), crlf(row.upper));
    EXPECT_EQ(dir.read("XFER.1D"), crlf(row.lower));
    EXPECT_EQ(run.errors, row.errors);
  }
}

// The warning's command, run by bash where the run was, splits the log by its lines: under
// --lf, and with the options of the run that warned, here --long-names.
TEST(LineFeedWarning, ItsCommandSplitsTheLogByItsLines) {
  struct Row {
    Lines arguments;
    std::string upper, lower;  // the outputs' names
  } const rows[] = {
      {{"xfer log.1"}, "XFER LOG.1U", "XFER LOG.1D"},
      {{"--long-names", "xfer log.1"}, "xfer log.1U", "xfer log.1D"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments.front());
    ScratchDirectory dir;
    dir.write("xfer log.1", "Z one\nz two\nR three\n");
    Finished run = run_velko(dir.path(), row.arguments);
    ASSERT_EQ(run.status, 0);
    std::size_t command = run.errors.rfind(": ");
    ASSERT_NE(command, std::string::npos);
    std::string remedy = run.errors.substr(command + 2, run.errors.size() - command - 3);
    std::string bin = fs::path(test_support::kVelko).parent_path();
    std::string script = "cd " + shell_quoted(dir.path()) + " && export PATH=" + shell_quoted(bin) +
                         ":\"$PATH\" && { " + remedy + "; } </dev/null >/dev/null 2>&1; echo $?";
    EXPECT_EQ(test_support::run_command("bash -c " + shell_quoted(script)), "0\n") << remedy;
    EXPECT_EQ(dir.read(row.upper), lf({"Z one", "R three"})) << remedy;
    EXPECT_EQ(dir.read(row.lower), lf({"z two"})) << remedy;
    EXPECT_EQ(dir.entries().size(), 3u);
  }
}

// A failure after the log was read keeps the warning, below the failure's line.
TEST(LineFeedWarning, FollowsTheLineOfAFailureInTheLowerPass) {
  ScratchDirectory dir;
  dir.write("xfer.1", "Z one\nz two\n");
  fs::create_directory(dir / "XFER.1D");
  Finished run = run_velko(dir.path(), {"xfer.1"});
  EXPECT_EQ(run.status, 75);
  EXPECT_EQ(run.output, test_support::lower_pass_error_screen("XFER.1", {"Z onez two"}));
  EXPECT_EQ(run.errors,
            "velko: XFER.1D: run-time error 75: Path/File access error (Is a "
            "directory)\nvelko: warning: xfer.1" +
                kWarning + "xfer.1\n");
}

}  // namespace
}  // namespace velko::e2e
