// The real binary on a pseudo-terminal in a locale built for the test, whose character set is
// not UTF-8 and writes many characters two columns wide.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/emulated_terminal.h"
#include "support/pty.h"
#include "support/shell.h"
#include "support/velko_binary.h"
#include "velko_process.h"

namespace velko::e2e {
namespace {

using test_support::kVelko;
using test_support::Pty;
using test_support::shell_quoted;
using test_support::TerminalEmulator;

// Builds the Japanese locale in EUC-JP under `directory`, for LOCPATH; "" when it is there,
// else why it cannot be built here.
std::string build_euc_jp_locale(const std::string& directory) {
  if (test_support::run_command("command -v localedef").empty())
    return "localedef is not installed";
  std::string target = directory + "/ja_JP.EUC-JP";
  std::error_code ignored;
  std::filesystem::create_directories(directory, ignored);
  test_support::run_command("localedef -c -i ja_JP -f EUC-JP " + shell_quoted(target) +
                            " >/dev/null 2>&1");
  if (!std::filesystem::exists(target + "/LC_CTYPE")) {
    return "the locale sources for ja_JP and EUC-JP are not installed (Debian: locales)";
  }
  return "";
}

// Box drawing is in EUC-JP, two columns wide: a glyph that would not keep its one column is
// written as "?", as one the character set lacks.
TEST(BuiltLocale, AGlyphTheLocaleWritesTwoColumnsWideIsAQuestionMark) {
  ScratchDirectory dir;
  std::string why = build_euc_jp_locale(dir / "locale");
  if (!why.empty()) GTEST_SKIP() << why;
  dir.write("LOG.1", "A\xC4\xB3Z\r\n");  // horizontal and vertical lines in code page 437
  Pty pty;
  pty.start_program({"/bin/sh", "-c", kVelko + " LOG.1; echo \"@@status $?\""},
                    {"TERM=xterm-256color", "LOCPATH=" + (dir / "locale"), "LC_ALL=ja_JP.EUC-JP"},
                    dir.path());
  ASSERT_TRUE(pty.wait_for("\033[6n"));
  pty.type("\033[1;1R");
  EXPECT_EQ(pty.wait(), 0);
  std::string out = pty.output().substr(0, pty.output().find("@@status"));
  EXPECT_NE(pty.output().find("@@status 0"), std::string::npos);
  for (char c : out)
    ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "nothing but ASCII, one column each";
  TerminalEmulator terminal(80, 25);
  terminal.feed(out);
  std::vector<std::string> rows;
  for (int r = 1; r <= 25; ++r)
    rows.push_back(terminal.row_text(r));
  EXPECT_NE(std::find(rows.begin(), rows.end(), "A??Z"), rows.end());
}

}  // namespace
}  // namespace velko::e2e
