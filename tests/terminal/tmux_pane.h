#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/both_passes.h"
#include "support/fifo.h"
#include "support/screens.h"
#include "support/shell.h"
#include "support/sleep.h"

// A tmux server of its own, for running the real program in a real terminal and reading
// the terminal's cells back.
namespace velko::test_support {

// One cell of a pane as capture-pane shows it: the character (as UTF-8) and its colours
// (-1 for the terminal's default).
struct PaneCell {
  std::string glyph = " ";
  int fg = -1;
  int bg = -1;
  bool blink = false;
};

using PaneRow = std::vector<PaneCell>;

// Reads the rows of `capture-pane -e -p`: text with SGR sequences.
std::vector<PaneRow> parse_capture(const std::string& capture);
// The text of a row, without trailing blanks.
std::string text_of(const PaneRow& row);

// A test on a real terminal. The test build is not made without tmux; one taken away since
// fails the test, which says why.
class TmuxTest : public testing::Test {
 protected:
  void SetUp() override {
    if (run_command("command -v tmux").empty()) FAIL() << "tmux is not installed (Debian: tmux)";
  }
};

// One pane of the given size, in a scratch directory of its own, which also holds the socket
// of the pane's tmux server.
class Pane {
 public:
  Pane(int columns, int rows);
  ~Pane();
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  std::filesystem::path dir() const { return dir_; }
  void write_file(const std::string& name, const std::string& bytes);
  std::string file(const std::string& name);

  // Starts `script` in the pane; with `wait`, returns once it has finished (the pane then
  // stays as the script left it). A script can say it has finished early with `finished`.
  bool run(const std::string& script, bool wait = true);
  // Waits for the script to say `finished`, or to end.
  bool wait_until_finished();
  // Starts an interactive shell in the pane, with job control, whose prompt is "$ ".
  void start_shell();
  // The process id of the program `name` that the pane's shell runs (its child), or "" when
  // there is none.
  std::string pid_of(const std::string& name);
  // Gives the pane's window a new size, as a user dragging it does.
  void resize(int columns, int rows);
  // The command that says `finished` to the server on `socket`, the path of its socket.
  static std::string finished_command(const std::string& socket);
  const std::string& socket() const { return socket_; }

  std::vector<PaneRow> screen();
  // The rows that have scrolled off the top, oldest first, and then the screen's.
  std::vector<PaneRow> history_and_screen();
  std::string show(const std::string& format);
  // Types keys into the pane, as tmux send-keys names them.
  void send_keys(const std::string& keys);
  // Waits until some row of the pane shows `text`.
  bool wait_for_text(const std::string& text, int timeout_ms = 10000);

 private:
  std::string tmux(const std::string& arguments);

  static inline int count_ = 0;
  int columns_;
  int rows_;
  std::filesystem::path dir_;
  std::string socket_;
};

// What a run on kLog, read from the FIFO LOG.1, shows from row 1.
inline const Lines kScreen = success_lines("LOG.1", {"A upper"}, {"b lower"});

// feed_both_passes for a run on the FIFO LOG.1 in the pane's directory.
inline void feed_both_passes(Pane& pane, const std::function<void()>& between = {}) {
  feed_both_passes((pane.dir() / "LOG.1").string(), between);
}

// Expects the pane's first rows to show `rows`, without trailing blanks.
void expect_rows(Pane& pane, const std::vector<std::string>& rows);

}  // namespace velko::test_support
