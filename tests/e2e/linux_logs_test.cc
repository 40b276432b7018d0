// The real binary on the logs of Linux transfer programs, with the options that lift one DOS
// limit each: --lf (line-feed line ends), --large (logs of any size) and --long-names (names as
// the system has them). Each case would fail without its option's code: the same log without
// the option splits otherwise, or fails.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/screens.h"
#include "velko_process.h"

namespace velko::e2e {
namespace {

using testing::crlf;
using testing::lf;
using testing::Lines;
using testing::success_lines;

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

}  // namespace
}  // namespace velko::e2e
