// What a run says on standard error, from the real binary on real files: the line that names a
// failure's file and the host's reason, the hint that follows a failure the user can remove
// (and whose command, run as given, then works), and the warning for line feeds alone. The
// screen, the files and the exit status stay as they are without these lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/screens.h"
#include "support/shell.h"
#include "velko_process.h"

namespace velko::e2e {
namespace {

namespace fs = std::filesystem;
using testing::crlf;
using testing::error_screen;
using testing::lf;
using testing::Lines;
using testing::shell_quoted;
using testing::success_screen;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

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
      "ln -s protocol.log protocol.1 && velko protocol.1"}},
    {"DszlogDotTxt",
     {},
     {"dszlog.txt"},
     {"dszlog.txt"},
     55,
     "DSZLOG.TXT",
     {"velko: DSZLOG.TXTU: run-time error 55: File already open",
      "velko: hint: the output name DSZLOG.TXTU is DSZLOG.TXT as a DOS name (an extension keeps "
      "three bytes), the log's own name; give the log a name with a shorter extension: ln -s "
      "dszlog.txt dszlog.1 && velko dszlog.1"}},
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
      "dszlog.txt dszlog.3 && velko dszlog.3"}},
    {"Node1DotLogWithItsShortNameTaken",
     {},
     {"NODE1.LOG", "NODE1.1"},
     {"NODE1.LOG"},
     55,
     "NODE1.LOG",
     {"velko: NODE1.LOGU: run-time error 55: File already open",
      "velko: hint: the output name NODE1.LOGU is NODE1.LOG as a DOS name (an extension keeps "
      "three bytes), the log's own name; give the log a name with a shorter extension: ln -s "
      "NODE1.LOG NODE1.2 && velko NODE1.2"}},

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
      "transfer.1"}},
    {"MoreThanEightBytesBeforeADotInADirectory",
     {"logs"},
     {"logs/hslink-doc-sample.log"},
     {"logs/hslink-doc-sample.log"},
     64,
     "LOGS/HSLINK-DOC-SAMPLE.LOG",
     {"velko: logs/hslink-doc-sample.log: run-time error 64: Bad file name",
      "velko: hint: hslink-doc-sample.log has more than 8 bytes before a dot, which a DOS name "
      "cannot; give the log a short name with a link: ln -s hslink-doc-sample.log "
      "logs/hslinkdo.1 && velko logs/hslinkdo.1"}},
    {"ASecondDot",
     {},
     {"a.b.c"},
     {"a.b.c"},
     64,
     "A.B.C",
     {"velko: a.b.c: run-time error 64: Bad file name",
      "velko: hint: a.b.c has a second dot, which a DOS name cannot; give the log a short name "
      "with a link: ln -s a.b.c a.1 && velko a.1"}},
    {"ALeadingDot",
     {},
     {".dszlog"},
     {".dszlog"},
     64,
     ".DSZLOG",
     {"velko: .dszlog: run-time error 64: Bad file name",
      "velko: hint: .dszlog begins with a dot, which a DOS name cannot; give the log a short "
      "name with a link: ln -s .dszlog dszlog.1 && velko dszlog.1"}},
    {"ADotDirectory",
     {".bbs", ".bbs/logs"},
     {".bbs/logs/dszlog.1"},
     {".bbs/logs/dszlog.1"},
     64,
     ".BBS/LOGS/DSZLOG.1",
     {"velko: .bbs/logs/dszlog.1: run-time error 64: Bad file name",
      "velko: hint: .bbs begins with a dot, which a DOS name cannot; cd into the directory: cd "
      ".bbs && velko logs/dszlog.1"}},
    {"ADotDirectoryAndALongName",
     {".bbs"},
     {".bbs/transfers.log"},
     {".bbs/transfers.log"},
     64,
     ".BBS/TRANSFERS.LOG",
     {"velko: .bbs/transfers.log: run-time error 64: Bad file name",
      "velko: hint: .bbs begins with a dot, which a DOS name cannot; cd into the directory and "
      "give the log a short name with a link: cd .bbs && ln -s transfers.log transfer.1 && "
      "velko transfer.1"}},
    {"ARefusedByte",
     {},
     {"log;1"},
     {"log;1"},
     64,
     "LOG;1",
     {"velko: log;1: run-time error 64: Bad file name",
      "velko: hint: 'log;1' holds ';', which a DOS name cannot; give the log a short name with a "
      "link: ln -s 'log;1' log1.1 && velko log1.1"}},
    {"ARefusedControlByte",
     {},
     {"dsz\x01log"},
     {"dsz\x01log"},
     64,
     "DSZ\x01LOG",
     {"velko: dsz\\x01log: run-time error 64: Bad file name",
      "velko: hint: $'dsz\\x01log' holds byte 1, which a DOS name cannot; give the log a short "
      "name with a link: ln -s $'dsz\\x01log' dszlog.1 && velko dszlog.1"}},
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
          deep(30) + "LOG1 ~/LOG1.1 && cd && velko LOG1.1"}},

    // A log too large for one run, cut into parts that each fit.
    {"ALogTooLarge",
     {},
     {"big.1"},
     {"big.1"},
     14,
     "BIG.1",
     {"velko: big.1: run-time error 14: Out of string space",
      "velko: hint: big.1 is larger than one run can hold; cut it into parts of 8,000 bytes at "
      "most and split each: split -C 8000 -d big.1 PART. && for f in PART.[0-9][0-9]; do velko "
      "\"$f\"; done"},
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

// The command that ends a hint, after its last ": ".
std::string remedy_of(const std::string& errors) {
  std::size_t hint = errors.find("velko: hint: ");
  std::size_t end = errors.find('\n', hint);
  std::string line = errors.substr(hint, end - hint);
  return line.substr(line.rfind(": ") + 2);
}

class Hint : public ::testing::TestWithParam<HintCase> {};

TEST_P(Hint, NamesTheCauseAndItsRemedyWorks) {
  const HintCase& c = GetParam();
  ScratchDirectory dir;
  for (const std::string& d : c.directories)
    fs::create_directory(dir / d);
  for (const std::string& log : c.logs)
    dir.write(log, c.log_bytes);
  std::map<std::string, std::string> before = dir.entries();

  Finished run = run_velko(dir.path(), c.arguments);

  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.output, error_screen(c.scanning));
  EXPECT_EQ(run.errors, replaced(lf(c.errors), "$DIR", dir.path()));
  std::map<std::string, std::string> after = dir.entries();
  if (c.status == 14) after.erase("BIG.1U");  // what fitted was written
  EXPECT_EQ(after, before);

  if (!c.run_the_remedy) return;
  fs::create_directory(dir / "home");
  std::string bin = fs::path(VELKO_BINARY).parent_path();
  std::string script = "cd " + shell_quoted(dir.path()) + " && export PATH=" + shell_quoted(bin) +
                       ":\"$PATH\" HOME=" + shell_quoted(dir / "home") + " && { " +
                       remedy_of(run.errors) + "; } </dev/null >/dev/null 2>&1; echo $?";
  EXPECT_EQ(testing::run_command("bash -c " + shell_quoted(script)), "0\n")
      << remedy_of(run.errors);
}

INSTANTIATE_TEST_SUITE_P(Runs, Hint, ::testing::ValuesIn(kHintCases),
                         [](const ::testing::TestParamInfo<HintCase>& info) {
                           return std::string(info.param.name);
                         });

const std::string kWarning =
    ": line feeds without a carriage return do not end a line, so the lines around them join "
    "into one item; convert the log to CR LF line ends first: unix2dos ";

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
       "velko: warning: xfer.1" + kWarning + "xfer.1 (package dos2unix)\n"},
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

// A failure after the log was read keeps the warning, below the failure's line.
TEST(LineFeedWarning, FollowsTheLineOfAFailureInTheLowerPass) {
  ScratchDirectory dir;
  dir.write("xfer.1", "Z one\nz two\n");
  fs::create_directory(dir / "XFER.1D");
  Finished run = run_velko(dir.path(), {"xfer.1"});
  EXPECT_EQ(run.status, 75);
  EXPECT_EQ(run.output, testing::lower_pass_error_screen("XFER.1", {"Z onez two"}));
  EXPECT_EQ(run.errors,
            "velko: XFER.1D: run-time error 75: Path/File access error (Is a "
            "directory)\nvelko: warning: xfer.1" +
                kWarning + "xfer.1 (package dos2unix)\n");
}

}  // namespace
}  // namespace velko::e2e
