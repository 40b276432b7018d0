// The real binary on the logs of Linux transfer programs, with the options that lift one DOS
// limit each: --lf (line-feed line ends), --large (logs of any size) and --long-names (names as
// the system has them). Each case would fail without its option's code: the same log without
// the option splits otherwise, or fails.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/screens.h"
#include "support/shell.h"
#include "support/velko_binary.h"
#include "velko_process.h"

namespace velko::e2e {
namespace {

using test_support::crlf;
using test_support::error_screen;
using test_support::kept;
using test_support::lf;
using test_support::Lines;
using test_support::run_command;
using test_support::shell_quoted;
using test_support::success_lines;
using test_support::success_screen;

// Every CR LF of `text` as a line feed alone.
std::string to_lf(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

std::string example(const std::string& name) {
  std::ifstream in(std::string(VELKO_EXAMPLES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* const kExamples[] = {"DSZLOG.1", "QUOTES.2", "BIGLOG.3"};

// --lf on small logs that show each rule: a line feed ends a line as a carriage return does, a
// CR LF pair is one line end, and a quoted item gathers the line feeds inside it.
TEST(LineFeeds, EndLinesOnReadingAndOnWriting) {
  struct Row {
    const char* what;
    std::string log;
    Lines upper;
    Lines lower;
  };
  const Row rows[] = {
      {"a log of line feeds",
       "Z  46532 38400 bps 3324 cps   0 errors    66 1024 DSZ.COM 1177\n"
       "z 113920  9600 bps  923 cps   0 errors     0 1024 /srv/bbs/in/zlabp.zip 1177\n"
       "4 digits first\n",
       {"Z  46532 38400 bps 3324 cps   0 errors    66 1024 DSZ.COM 1177", "4 digits first"},
       {"z 113920  9600 bps  923 cps   0 errors     0 1024 /srv/bbs/in/zlabp.zip 1177",
        "4 digits first"}},
      {"a mixed log", "A\r\nb\nC\rd\n\re\r\n", {"A", "C", ""}, {"b", "d", "", "e"}},
      {"a quoted item over line feeds",
       "\"Z 1 two\nlines.zip\",z 2 x\nR 3 \"READ.ME\"\n",
       {"Z 1 two\nlines.zip", "R 3 \"READ.ME\""},
       {"z 2 x"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScratchDirectory dir;
    dir.write("LOG.1", row.log);
    Finished run = run_velko(dir.path(), {"--lf", "LOG.1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, lf(success_lines("LOG.1", row.upper, row.lower)));
    EXPECT_EQ(dir.read("LOG.1U"), lf(row.upper));
    EXPECT_EQ(dir.read("LOG.1D"), lf(row.lower));
    EXPECT_EQ(dir.read("LOG.1"), row.log);
    EXPECT_EQ(run.errors, "") << "no warning of line feeds that end lines";
  }
}

// Each real sample log with line-feed line ends splits under --lf as the DOS log splits by
// default, line feeds for CR LF in every output.
TEST(LineFeeds, TheSampleLogsSplitAsTheirDosFormsDo) {
  for (const char* name : kExamples) {
    SCOPED_TRACE(name);
    std::string dos = example(name);
    ASSERT_FALSE(dos.empty());
    ScratchDirectory dos_dir, linux_dir;
    dos_dir.write(name, dos);
    linux_dir.write(name, to_lf(dos));
    Finished by_default = run_velko(dos_dir.path(), {name});
    Finished with_lf = run_velko(linux_dir.path(), {"--lf", name});
    ASSERT_EQ(by_default.status, 0);
    EXPECT_EQ(with_lf.status, 0);
    EXPECT_EQ(with_lf.output, to_lf(by_default.output));
    for (const char* letter : {"U", "D"}) {
      std::string output = std::string(name) + letter;
      EXPECT_EQ(linux_dir.read(output), to_lf(dos_dir.read(output).value_or("absent")));
    }
    EXPECT_EQ(with_lf.errors, "");
  }
}

// A busy node's log, as a driver writes it: one line per file, in `bytes` bytes or a little
// more, the code letters of both cases in turn.
Lines realistic_lines(std::size_t bytes) {
  const char codes[] = {'Z', 'S', 'R', 'z', 'E', 'h', 'L', 'H', 'e', 'l', 'v'};
  Lines lines;
  std::size_t total = 0;
  for (int i = 0; total < bytes; ++i) {
    char line[160];
    std::snprintf(line, sizeof line, "%c %6d %5d bps %4d cps %3d errors %5d %4d %s%05d.ZIP %d",
                  codes[i % 11], 1024 + i * 37 % 500000, i % 2 ? 38400 : 115200, 3000 + i % 8000,
                  i % 13, i % 70, i % 3 ? 1024 : 128, "V:\\UPLOAD\\FILE", i % 100000, 1177);
    lines.push_back(line);
    total += lines.back().size() + 2;
  }
  return lines;
}

// --large: logs that the string space or the longest string refuses split whole, with the
// screen and files of a log that fits, and without --large end as they always have.
TEST(Large, LogsOfAnySizeSplitWhole) {
  struct Row {
    const char* what;
    Lines items;
    int default_status;
  };
  std::string long_item = "R " + std::string(40000, 'x');
  const Row rows[] = {
      {"a log of 1 MiB", realistic_lines(1 << 20), 14},
      {"items over 32,767 bytes", {long_item, "z " + std::string(33000, 'y'), "5 both"}, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ScratchDirectory dir;
    std::string log = crlf(row.items);
    dir.write("LOG.1", log);
    Lines upper = kept(row.items, true), lower = kept(row.items, false);

    Finished run = run_velko(dir.path(), {"--large", "LOG.1"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.output == success_screen("LOG.1", upper, lower)) << "the screen differs";
    EXPECT_TRUE(dir.read("LOG.1U") == crlf(upper)) << "LOG.1U differs";
    EXPECT_TRUE(dir.read("LOG.1D") == crlf(lower)) << "LOG.1D differs";
    EXPECT_EQ(run.errors, "");

    ScratchDirectory by_default;
    by_default.write("LOG.1", log);
    EXPECT_EQ(run_velko(by_default.path(), {"LOG.1"}).status, row.default_status);
  }
}

// The sample logs split under --large as they split by default: it lifts a limit they are
// within, and changes nothing else.
TEST(Large, TheSampleLogsSplitAsByDefault) {
  for (const char* name : kExamples) {
    SCOPED_TRACE(name);
    ScratchDirectory a, b;
    a.write(name, example(name));
    b.write(name, example(name));
    Finished by_default = run_velko(a.path(), {name});
    Finished large = run_velko(b.path(), {"--large", name});
    EXPECT_EQ(large.status, by_default.status);
    EXPECT_EQ(large.output, by_default.output);
    EXPECT_EQ(b.entries(), a.entries());
    EXPECT_EQ(large.errors, by_default.errors);
  }
}

// Memory that cannot be had for an item ends a --large run with 7 "Out of memory" and its
// error screen, not with a crash. A log of one item of 20 MiB needs a buffer of 32 MiB, past a
// limit of 24 MiB of address space; velko is built without the sanitizers for this.
TEST(Large, MemoryThatRunsOutEndsTheRunWithError7) {
  ScratchDirectory dir;
  dir.write("LOG.1", std::string(20 << 20, 'A'));
  std::string status =
      run_command("cd " + shell_quoted(dir.path()) + " && bash -c " +
                  shell_quoted("ulimit -v 24576; exec " + shell_quoted(VELKO_UNSANITIZED_BINARY) +
                               " --large LOG.1") +
                  " >out.txt 2>errors.txt </dev/null; echo $?");
  EXPECT_EQ(status, "7\n");
  EXPECT_EQ(dir.read("errors.txt"), "velko: LOG.1: run-time error 7: Out of memory\n");
  EXPECT_EQ(dir.read("out.txt"), error_screen("LOG.1"));
  EXPECT_EQ(dir.read("LOG.1U"), "");
}

// --long-names: the log is the argument as typed, opened as it is, and its outputs are that name
// with U and D appended, beside it; the screen shows those names. Without the option the DOS
// rules refuse each of these names.
TEST(LongNames, NamesAsTheSystemHasThemSplitBesideTheLog) {
  struct Row {
    std::string name;
    int default_status;
  };
  const Row rows[] = {
      {"dsz.log", 55},
      {"sexyz-node1.log", 64},
      {"Node 1 transfers.2027.log", 64},
      {"logs/protocol.log", 55},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScratchDirectory dir;
    ASSERT_EQ(run_command("mkdir -p " + shell_quoted(dir / "logs") + "; echo ok"), "ok\n");
    std::string log = example("DSZLOG.1");
    dir.write(row.name, log);
    ScratchDirectory dos;
    dos.write("DSZLOG.1", log);
    Finished by_default = run_velko(dos.path(), {"DSZLOG.1"});
    ASSERT_EQ(by_default.status, 0);
    Lines upper = test_support::lines_of(dos.read("DSZLOG.1U").value_or(""));
    Lines lower = test_support::lines_of(dos.read("DSZLOG.1D").value_or(""));

    Finished run = run_velko(dir.path(), {"--long-names", row.name});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, success_screen(row.name, upper, lower));
    std::map<std::string, std::string> expected = {{"logs", "directory"},
                                                   {row.name, "file " + log},
                                                   {row.name + "U", "file " + crlf(upper)},
                                                   {row.name + "D", "file " + crlf(lower)}};
    EXPECT_EQ(dir.entries(), expected);
    EXPECT_EQ(run.errors, "");

    Finished refused = run_velko(dir.path(), {row.name});
    EXPECT_EQ(refused.status, row.default_status);
  }
}

// All three options together, on the log of a Linux transfer program as it writes it.
TEST(LongNames, WithLineFeedsAndAnySizeOnALinuxLog) {
  Lines items = realistic_lines(1 << 20);
  ScratchDirectory dir;
  dir.write("transfers.log", lf(items));
  Finished run = run_velko(dir.path(), {"--lf", "--large", "--long-names", "transfers.log"});
  EXPECT_EQ(run.status, 0);
  Lines upper = kept(items, true), lower = kept(items, false);
  EXPECT_TRUE(run.output == lf(success_lines("transfers.log", upper, lower)));
  EXPECT_TRUE(dir.read("transfers.logU") == lf(upper));
  EXPECT_TRUE(dir.read("transfers.logD") == lf(lower));
  EXPECT_EQ(run.errors, "");
}

// What keeps the run's files safe holds under --long-names: an output that is another name of
// the log, or standard output sent to the log, is refused with 55 and the log is left as it
// was; an output under another run's lock is refused with 70; a missing log is named as typed.
TEST(LongNames, TheRunsOwnFilesAreRefusedAsOutputsAndNamedAsTyped) {
  std::string log = example("DSZLOG.1");
  {
    ScratchDirectory dir;
    dir.write("dsz.log", log);
    ASSERT_EQ(run_command("ln -s dsz.log " + shell_quoted(dir / "dsz.logU") + "; echo ok"), "ok\n");
    Finished run = run_velko(dir.path(), {"--long-names", "dsz.log"});
    EXPECT_EQ(run.status, 55);
    EXPECT_EQ(run.output, error_screen("dsz.log"));
    EXPECT_EQ(dir.read("dsz.log"), log);
    EXPECT_FALSE(dir.read("dsz.logD").has_value());
    EXPECT_EQ(run.errors, "velko: dsz.logU: run-time error 55: File already open\n");
  }
  {
    ScratchDirectory dir;
    dir.write("dsz.log", log);
    std::string status =
        run_command("cd " + shell_quoted(dir.path()) + " && " + shell_quoted(test_support::kVelko) +
                    " --long-names dsz.log >>dsz.log 2>/dev/null </dev/null; echo $?");
    EXPECT_EQ(status, "55\n");
    EXPECT_EQ(dir.read("dsz.log"), log);
  }
  {
    // An output that another run holds is left alone: 70, and its bytes as they were.
    ScratchDirectory dir;
    dir.write("dsz.log", log);
    dir.write("dsz.logU", "another run's\r\n");
    int held = ::open((dir / "dsz.logU").c_str(), O_WRONLY);
    ASSERT_GE(held, 0);
    struct flock writer {};
    writer.l_type = F_WRLCK;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &writer), 0);  // as another run holds its output
    Finished run = run_velko(dir.path(), {"--long-names", "dsz.log"});
    ::close(held);
    EXPECT_EQ(run.status, 70);
    EXPECT_EQ(dir.read("dsz.logU"), "another run's\r\n");
    EXPECT_FALSE(dir.read("dsz.logD").has_value());
  }
  {
    ScratchDirectory dir;
    Finished run = run_velko(dir.path(), {"--long-names", "no such.log"});
    EXPECT_EQ(run.status, 53);
    EXPECT_EQ(
        run.errors,
        "velko: no such.log: run-time error 53: File not found (No such file or directory)\n");
    EXPECT_EQ(dir.entries().size(), 0u);
  }
}

}  // namespace
}  // namespace velko::e2e
