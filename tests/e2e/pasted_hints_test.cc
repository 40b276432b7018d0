// What a failed run says on standard error, from the real binary run by bash as a user types
// it, and what each command of its hint does when pasted back into bash where velko ran: in a
// UTF-8 locale, with CDPATH set to a tree that holds the same names, and with a home directory
// of the user's own. Names that begin with '-', bytes a terminal acts on, a byte that is no
// UTF-8, an unwritable directory and a home that already holds the outputs are each a case.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/hint_commands.h"
#include "support/screens.h"
#include "support/shell.h"
#include "support/small_disk.h"
#include "support/velko_binary.h"
#include "velko_process.h"

namespace velko::e2e {
namespace {

namespace fs = std::filesystem;
using test_support::Lines;
using test_support::remedies_of;
using test_support::replaced;
using test_support::shell_quoted;

// The shell every command of a case runs in: velko on the PATH, a UTF-8 locale, the home
// directory home/ and CDPATH the tree decoy/, both in the scratch directory, which is the
// current one. `log NAME` writes the case's log, `other NAME` a log of other items.
std::string prelude(const std::string& directory) {
  std::string bin = fs::path(test_support::kVelko).parent_path();
  return "cd " + shell_quoted(directory) +
         " && mkdir -p home decoy && export PATH=" + shell_quoted(bin) +
         ":\"$PATH\" LC_ALL=C.UTF-8 HOME=" + shell_quoted(directory) +
         "/home CDPATH=" + shell_quoted(directory) +
         "/decoy && log() { printf 'Z 1024 DSZ.COM\\r\\nz 512 notes.txt\\r\\n' > \"$1\"; } && "
         "other() { printf 'Q other\\r\\n' > \"$1\"; } && ";
}

const std::string kUpper = "Z 1024 DSZ.COM\r\n";
const std::string kLower = "z 512 notes.txt\r\n";

// 62 directories deep: with the scratch directory, over the 129 bytes of a full DOS name.
const std::string kDeep = [] {
  std::string path;
  for (int i = 0; i < 62; ++i)
    path += "d/";
  return path;
}();

struct PastedCase {
  const char* name;
  std::string setup;  // bash, run first where velko runs
  std::string run;    // the command as typed
  int status;
  Lines errors;  // standard error; $DIR stands for the scratch directory
  bool run_the_remedies = true;
  bool read_only_mount = false;  // ro/ is a file system mounted read-only (root only)
  int splits = 1;                // the logs each command splits
  // The run names its own standard output, and the entry it empties so, if any.
  bool own_output = false;
  std::string emptied = "";
};

void PrintTo(const PastedCase& c, std::ostream* os) {
  *os << c.name;
}

const PastedCase kCases[] = {
    // Bytes a terminal acts on, in the line and in the hint.
    {"DeleteInAMissingName",
     "",
     "velko $'log\\x7f.1'",
     53,
     {"velko: log\\x7F.1: run-time error 53: File not found (No such file or directory)"},
     false},
    {"RawAndUtf8C1ControlsInAMissingName",
     "",
     "velko $'a\\x9b2J\\xc2\\x9b2J.1'",
     53,
     {"velko: a\\x9B2J\\xC2\\x9B2J.1: run-time error 53: File not found (No such file or "
      "directory)"},
     false},
    {"Utf8C1ControlInALongName",
     "log $'tr\\xc2\\x9bnsfers.log'",
     "velko $'tr\\xc2\\x9bnsfers.log'",
     64,
     {"velko: tr\\xC2\\x9Bnsfers.log: run-time error 64: Bad file name",
      "velko: hint: $'tr\\xC2\\x9Bnsfers.log' has more than 8 bytes before a dot, which a DOS "
      "name cannot; give the log a short name with a link: ln -s $'tr\\xC2\\x9Bnsfers.log' "
      "trnsfers.1 && velko trnsfers.1; or take the name as it is: velko --long-names "
      "$'tr\\xC2\\x9Bnsfers.log'"}},
    {"ALatin1Byte",
     "log $'transf\\xe9rs.log'",
     "velko $'transf\\xe9rs.log'",
     64,
     {"velko: transf\\xE9rs.log: run-time error 64: Bad file name",
      "velko: hint: $'transf\\xE9rs.log' has more than 8 bytes before a dot, which a DOS name "
      "cannot; give the log a short name with a link: ln -s $'transf\\xE9rs.log' transfrs.1 && "
      "velko transfrs.1; or take the name as it is: velko --long-names $'transf\\xE9rs.log'"}},
    {"AQuoteBesideAControlByte",
     "log $'it\\'s\\x01.1'",
     "velko $'it\\'s\\x01.1'",
     64,
     {"velko: it's\\x01.1: run-time error 64: Bad file name",
      "velko: hint: $'it\\'s\\x01.1' holds byte 1, which a DOS name cannot; give the log a "
      "short name with a link: ln -s $'it\\'s\\x01.1' its.1 && velko its.1; or take the name as "
      "it is: velko --long-names $'it\\'s\\x01.1'"}},
    {"AQuoteInAPlainName",
     "log \"don't.log\"",
     "velko \"don't.log\"",
     55,
     {"velko: DON'T.LOGU: run-time error 55: File already open",
      "velko: hint: the output name DON'T.LOGU is DON'T.LOG as a DOS name (an extension keeps "
      "three bytes), the log's own name; give the log a name with a shorter extension: ln -s "
      "'don'\\''t.log' dont.1 && velko dont.1; or take the name as it is: velko --long-names "
      "'don'\\''t.log'"}},

    // Names that begin with '-'.
    {"ADashNameBesideTheUsersOwnFile",
     "mkdir logs && log logs/-fSx.log && other logs/fSx.1",
     "velko logs/-fSx.log",
     55,
     {"velko: LOGS/-FSX.LOGU: run-time error 55: File already open",
      "velko: hint: the output name LOGS/-FSX.LOGU is -FSX.LOG as a DOS name (an extension keeps "
      "three bytes), the log's own name; give the log a name with a shorter extension: ln -s "
      "./-fSx.log logs/fSx.2 && velko logs/fSx.2; or take the name as it is: velko --long-names "
      "logs/-fSx.log"}},
    {"ADashNameInADotDirectory",
     "mkdir .bbs && log .bbs/--help",
     "velko .bbs/--help",
     64,
     {"velko: .bbs/--help: run-time error 64: Bad file name",
      "velko: hint: .bbs begins with a dot, which a DOS name cannot; cd into the directory: cd "
      "./.bbs && velko ./--help; or take the name as it is: velko --long-names .bbs/--help"}},

    // CDPATH leads to another tree of the same names.
    {"CdIsNotLedByCdpath",
     "mkdir -p .bbs/logs decoy/.bbs/logs && log .bbs/logs/dszlog.1 && other "
     "decoy/.bbs/logs/dszlog.1",
     "velko .bbs/logs/dszlog.1",
     64,
     {"velko: .bbs/logs/dszlog.1: run-time error 64: Bad file name",
      "velko: hint: .bbs begins with a dot, which a DOS name cannot; cd into the directory: cd "
      "./.bbs && velko logs/dszlog.1; or take the name as it is: velko --long-names "
      ".bbs/logs/dszlog.1"}},
    {"CdAndALinkAreNotLedByCdpath",
     "mkdir -p .bbs decoy/.bbs && log .bbs/transfers.log && other decoy/.bbs/transfers.log",
     "velko .bbs/transfers.log",
     64,
     {"velko: .bbs/transfers.log: run-time error 64: Bad file name",
      "velko: hint: .bbs begins with a dot, which a DOS name cannot; cd into the directory and "
      "give the log a short name with a link: cd ./.bbs && ln -s transfers.log transfer.1 && "
      "velko transfer.1; or take the name as it is: velko --long-names .bbs/transfers.log"}},
    // A directory that is not there is no place to cd into.
    {"NoCdIntoADirectoryThatIsNotThere",
     "",
     "velko .bbs/logs/dszlog.1",
     64,
     {"velko: .bbs/logs/dszlog.1: run-time error 64: Bad file name",
      "velko: hint: .bbs begins with a dot, which a DOS name cannot"},
     false},

    // The home directory already holds what the link and its outputs would be.
    {"AHomeThatHoldsTheOutputs",
     "mkdir -p " + kDeep + " && log " + kDeep + "log1 && other home/LOG1.1 && other home/log1.2U",
     "velko " + kDeep + "log1",
     64,
     {"velko: " + kDeep + "log1: run-time error 64: Bad file name",
      "velko: hint: " + kDeep +
          "log1 is over 129 bytes as a full DOS name, with the current directory; reach the log "
          "by a shorter path, such as a link in your home directory: ln -s $DIR/" +
          kDeep +
          "log1 ~/log1.3 && cd && velko log1.3; or take the name as it is: velko "
          "--long-names " +
          kDeep + "log1"}},

    // A directory the user may not write: no link there, and no run that makes outputs there.
    {"ALongNameInAnUnwritableDirectory",
     "log ro/transfers.log",
     "velko ro/transfers.log",
     64,
     {"velko: ro/transfers.log: run-time error 64: Bad file name",
      "velko: hint: transfers.log has more than 8 bytes before a dot, which a DOS name cannot; "
      "give the log a short name with a link in your home directory: ln -s $DIR/ro/transfers.log "
      "~/transfer.1 && cd && velko transfer.1"},
     true,
     true},

    // Several names, a help word or an option velko lacks, standard input as the log.
    {"SeveralNamesFromAGlob",
     "log dszlog.1 && log ./-x.1",
     "velko *.1",
     64,
     {"velko: -x.1 dszlog.1: run-time error 64: Bad file name",
      "velko: hint: velko was given 2 names, and takes its whole command line for the name of "
      "one log, '-x.1 dszlog.1'; it splits one log a run, so run it on each: for f in ./-x.1 "
      "dszlog.1; do velko \"$f\"; done"},
     true,
     false,
     2},
    {"SeveralNamesWithTwoDots",
     "log dszlog.1 && log dszlog.2",
     "velko dszlog.1 dszlog.2",
     64,
     {"velko: dszlog.1 dszlog.2: run-time error 64: Bad file name",
      "velko: hint: velko was given 2 names, and takes its whole command line for the name of "
      "one log, 'dszlog.1 dszlog.2'; it splits one log a run, so run it on each: for f in "
      "dszlog.1 dszlog.2; do velko \"$f\"; done"},
     true,
     false,
     2},
    {"ASingleDashWord",
     "log dszlog.1",
     "velko -help",
     53,
     {"velko: -help: run-time error 53: File not found (No such file or directory)",
      "velko: hint: -help is no option of velko's, and no log is named so; usage: velko [--lf] "
      "[--large] [--long-names] [--] NAME; more: velko --help"},
     false},
    {"TheWordHelp",
     "log dszlog.1",
     "velko help",
     53,
     {"velko: help: run-time error 53: File not found (No such file or directory)",
      "velko: hint: no log is named help; usage: velko [--lf] [--large] [--long-names] [--] "
      "NAME; more: velko --help"},
     false},
    {"SlashQuestionMark",
     "log dszlog.1",
     "velko /?",
     64,
     {"velko: /?: run-time error 64: Bad file name",
      "velko: hint: no log is named /?; usage: velko [--lf] [--large] [--long-names] [--] NAME; "
      "more: velko --help"},
     false},
    {"AnOptionInCapitals",
     "log dszlog.1",
     "velko --HELP",
     2,
     {"velko: unknown option --HELP", "Usage: velko [--lf] [--large] [--long-names] [--] NAME",
      "More: velko --help"},
     false},
    {"StandardInputAsTheLog",
     "log dszlog.1",
     "velko /proc/self/fd/0 < dszlog.1",
     67,
     {"velko: /PROC/SELF/FD/0U: run-time error 67: Too many files (No such file or directory)",
      "velko: hint: /proc/self/fd/0 is velko's standard input, which it does not take for a log: "
      "velko opens its log by name and makes the outputs beside it; name the log itself, as "
      "velko NAME rather than velko /proc/self/fd/0 < NAME"},
     false},

    // Standard output that the shell made of the log or an output.
    {"StandardOutputWasTheLog",
     "log dszlog.1",
     "velko dszlog.1 > dszlog.1",
     55,
     {"velko: dszlog.1: run-time error 55: File already open",
      "velko: hint: standard output was the log dszlog.1 itself: the shell opened it for the "
      "screen before velko ran, and emptied it for >; velko wrote nothing to it, and the log is "
      "as the shell left it. Give the screen another file, or >/dev/null, when you split the log "
      "again"},
     false,
     false,
     1,
     true,
     "dszlog.1"},
    {"StandardOutputWasAnOutput",
     "log dszlog.1 && other DSZLOG.1U",
     "velko dszlog.1 > DSZLOG.1U",
     55,
     {"velko: DSZLOG.1U: run-time error 55: File already open",
      "velko: hint: standard output was the output DSZLOG.1U: the shell opened it for the "
      "screen before velko ran, and emptied it for >; the log is as it was. Give the screen "
      "another file, or none: velko dszlog.1 >/dev/null"},
     false,
     false,
     1,
     true,
     "DSZLOG.1U"},

    // Outputs that cannot be made where the log is.
    {"AnUnwritableDirectory",
     "log ro/dszlog.1",
     "velko ro/dszlog.1",
     70,
     {"velko: RO/DSZLOG.1U: run-time error 70: Permission denied (Read-only file system)",
      "velko: hint: velko makes its outputs beside the log, and ro/ is a directory you may not "
      "write; split the log through a link in your home directory: ln -s $DIR/ro/dszlog.1 "
      "~/dszlog.1 && cd && velko dszlog.1"},
     true,
     true},

    // Out of string space: what the run left behind.
    {"ALogTooLargeStopsInItsUpperPass",
     "for i in $(seq 300); do printf 'Z%098d\\r\\n' 0; done > big.1",
     "velko big.1",
     14,
     {"velko: big.1: run-time error 14: Out of string space",
      "velko: hint: big.1 is larger than the DOS rules let one run hold (the run stopped in its "
      "upper pass: BIG.1U holds only the 200 items written before it stopped, and BIG.1D was not "
      "made); split it without their limit: velko --large big.1"},
     false},
};

// The case's files in `dir`, with ro/ mounted read-only for a case that asks for it; the
// mount goes with the object.
class CaseFiles {
 public:
  CaseFiles(const ScratchDirectory& dir, const PastedCase& c) : dir_(dir) {
    std::string setup = c.setup;
    if (c.read_only_mount) {
      read_only_.emplace(dir / "ro", "64k");
      setup += " && mount -o remount,ro ro";
      if (!read_only_->mounted()) return;
    }
    made_ = shell("{ true\n" + setup + "\n} && echo ok") == "ok\n";
  }
  bool made() const { return made_; }
  std::string shell(const std::string& command) const {
    return test_support::run_command("bash -c " + shell_quoted(prelude(dir_.path()) + command));
  }

 private:
  const ScratchDirectory& dir_;
  std::optional<test_support::SmallDisk> read_only_;
  bool made_ = false;
};

class PastedHint : public testing::TestWithParam<PastedCase> {};

TEST_P(PastedHint, SaysWhatIsTrueAndItsCommandsDoWhatTheySay) {
  const PastedCase& c = GetParam();
  if (c.read_only_mount && ::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
  ScratchDirectory dir, capture;
  CaseFiles files(dir, c);
  ASSERT_TRUE(files.made());
  std::map<std::string, std::string> before = dir.entries();

  std::string output = c.own_output ? "" : " >" + shell_quoted(capture / "out");
  std::string status =
      files.shell(c.run + output + " 2>" + shell_quoted(capture / "err") + "; echo $?");
  EXPECT_EQ(status, std::to_string(c.status) + "\n");
  std::string errors = capture.read("err").value_or("");
  EXPECT_EQ(errors, replaced(test_support::lf(c.errors), "$DIR", dir.path()));
  if (!c.emptied.empty()) before[c.emptied] = "file ";
  std::map<std::string, std::string> after = dir.entries();
  if (c.status == 14) after.erase("BIG.1U");  // what fitted was written
  EXPECT_EQ(after, before);

  Lines remedies = remedies_of(errors);
  if (!c.run_the_remedies) return;
  ASSERT_FALSE(remedies.empty());
  // Each command, pasted where velko ran, writes the log's whole split into two new files and
  // makes nothing else but links: nothing there before is changed.
  for (const std::string& remedy : remedies) {
    SCOPED_TRACE(remedy);
    ScratchDirectory fresh;
    CaseFiles again(fresh, c);
    ASSERT_TRUE(again.made());
    std::map<std::string, std::string> made = fresh.entries();
    EXPECT_EQ(again.shell("{ " + replaced(remedy, dir.path(), fresh.path()) +
                          "; } </dev/null >/dev/null 2>&1; echo $?"),
              "0\n");
    expect_whole_splits(made, fresh.entries(), kUpper, kLower, c.splits);
  }
}

INSTANTIATE_TEST_SUITE_P(Runs, PastedHint, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<PastedCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace velko::e2e
