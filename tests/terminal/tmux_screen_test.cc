// The real program in a real terminal: velko runs in a tmux pane, and the pane's cells,
// colours and cursor are read back afterwards.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velko {
namespace {

namespace fs = std::filesystem;

std::string run_command(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char chunk[4096];
    while (std::size_t n = fread(chunk, 1, sizeof chunk, pipe))
      out.append(chunk, n);
    pclose(pipe);
  }
  return out;
}

std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// One cell of the pane as capture-pane shows it: the character (as UTF-8) and its colours
// (-1 for the terminal's default).
struct PaneCell {
  std::string glyph = " ";
  int fg = -1;
  int bg = -1;
  bool blink = false;
};

using PaneRow = std::vector<PaneCell>;

// Reads the rows of `capture-pane -e -p`: text with SGR sequences.
std::vector<PaneRow> parse_capture(const std::string& capture) {
  std::vector<PaneRow> rows(1);
  PaneCell pen;
  for (std::size_t i = 0; i < capture.size();) {
    char c = capture[i];
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == '\033' && i + 1 < capture.size() && capture[i + 1] == '[') {
      std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmr", i + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') {
        std::vector<int> codes;
        std::string params = capture.substr(i + 2, end - i - 2);
        std::size_t at = 0;
        do {
          std::size_t semi = params.find(';', at);
          std::string p =
              params.substr(at, semi == std::string::npos ? std::string::npos : semi - at);
          codes.push_back(p.empty() ? 0 : std::stoi(p));
          at = semi == std::string::npos ? params.size() + 1 : semi + 1;
        } while (at <= params.size());
        for (std::size_t k = 0; k < codes.size(); ++k) {
          int code = codes[k];
          if (code == 0) pen = PaneCell{};
          if (code == 5) pen.blink = true;
          if (code == 25) pen.blink = false;
          if (code >= 30 && code <= 37) pen.fg = code - 30;
          if (code == 39) pen.fg = -1;
          if (code >= 40 && code <= 47) pen.bg = code - 40;
          if (code == 49) pen.bg = -1;
          if (code >= 90 && code <= 97) pen.fg = code - 90 + 8;
          if (code >= 100 && code <= 107) pen.bg = code - 100 + 8;
          if ((code == 38 || code == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
            (code == 38 ? pen.fg : pen.bg) = codes[k + 2];
            k += 2;
          }
        }
      }
      i = end + 1;
    } else {
      auto lead = static_cast<unsigned char>(c);
      std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
      PaneCell cell = pen;
      cell.glyph = capture.substr(i, length);
      rows.back().push_back(cell);
      i += length;
    }
  }
  return rows;
}

std::string text_of(const PaneRow& row) {
  std::string text;
  for (const PaneCell& cell : row)
    text += cell.glyph;
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// A tmux server of its own, with one pane of the given size running a shell script.
class Pane {
 public:
  Pane(int columns, int rows) : columns_(columns), rows_(rows) {
    dir_ = fs::temp_directory_path() /
           ("velko-tmux-" + std::to_string(getpid()) + "-" + std::to_string(++count_));
    fs::create_directories(dir_);
    socket_ = dir_.filename().string();
  }
  ~Pane() {
    tmux("kill-server");
    fs::remove_all(dir_);
  }

  fs::path dir() const { return dir_; }
  void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }

  // Runs `script` in the pane and waits until it has finished; the pane then stays as the
  // script left it.
  bool run(const std::string& script) {
    write_file("script.sh", script + "\ntmux -L " + socket_ + " wait-for -S done\nsleep 120\n");
    tmux("new-session -d -x " + std::to_string(columns_) + " -y " + std::to_string(rows_) + " -c " +
         quoted(dir_.string()) + " " + quoted("bash --norc --noprofile script.sh"));
    return run_command("timeout 20 tmux -L " + socket_ + " wait-for done; echo $?") == "0\n";
  }

  std::vector<PaneRow> screen() { return parse_capture(tmux("capture-pane -e -p")); }
  std::string show(const std::string& format) {
    std::string out = tmux("display -p " + quoted(format));
    return out.substr(0, out.find('\n'));
  }
  std::string file(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  std::string tmux(const std::string& arguments) {
    return run_command("tmux -L " + socket_ + " " + arguments + " 2>/dev/null");
  }

  static inline int count_ = 0;
  int columns_;
  int rows_;
  fs::path dir_;
  std::string socket_;
};

const std::string kVelko = VELKO_BINARY;

const char* kLog =
    "Z  46532 38400 bps 3324 cps   0 errors    66 1024 DSZ.COM 1177\r\n"
    "h   1000  9600 bps  960 cps   0 errors     0  128 c:\\up\\a.zip 7\r\n"
    "9 digits first\r\n";

// Clears the pane, marks its last row, puts the cursor at (row, 1) and runs velko there; then
// prints a plain test line, to show the terminal is left usable.
std::string velko_script(int row, int last_row, const std::string& environment = "") {
  return "clear\nprintf '\\033[" + std::to_string(last_row) + ";1HMARK ON THE LAST ROW'\n" +
         "printf '\\033[" + std::to_string(row) + ";1H'\n" + environment + " " + kVelko +
         " LOG.1\necho $? > status\n";
}

class TmuxScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run_command("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(TmuxScreen, ShowsTheRunInItsColoursAndLeavesTheLastRowAlone) {
  Pane pane(80, 25);
  pane.write_file("LOG.1", kLog);
  ASSERT_TRUE(pane.run(velko_script(1, 25)));
  EXPECT_EQ(pane.file("status"), "0\n");
  auto rows = pane.screen();
  ASSERT_GE(rows.size(), 25u);
  const std::vector<std::string> expected = {
      "",
      "Tarnwick",
      "A transfer-log splitter, written by the velko developers",
      "",
      "SCANNING LOG.1",
      "",
      "LOG.1U:",
      "Z  46532 38400 bps 3324 cps   0 errors    66 1024 DSZ.COM 1177",
      "9 digits first",
      "",
      "LOG.1D:",
      "h   1000  9600 bps  960 cps   0 errors     0  128 c:\\up\\a.zip 7",
      "9 digits first",
      "",
      "",
      "Conversion complete.",
  };
  for (std::size_t r = 0; r < expected.size(); ++r)
    EXPECT_EQ(text_of(rows[r]), expected[r]) << "row " << r + 1;
  EXPECT_EQ(text_of(rows[24]), "MARK ON THE LAST ROW");
  // Colour 15 is bright white, 9 light blue, 7 light grey, all on black.
  EXPECT_EQ(rows[1][0].fg, 15);
  EXPECT_EQ(rows[2][0].fg, 12);  // PC light blue is ANSI bright blue
  EXPECT_EQ(rows[4][0].fg, 7);
  EXPECT_EQ(rows[4][0].bg, 0);
  // The cursor stands below the last line, shown; the whole screen scrolls again.
  EXPECT_EQ(pane.show("#{cursor_x},#{cursor_y} #{cursor_flag}"), "0,16 1");
  EXPECT_EQ(pane.show("#{scroll_region_upper},#{scroll_region_lower}"), "0,24");
}

TEST_F(TmuxScreen, TheTerminalIsUsableAfterwards) {
  Pane pane(80, 25);
  pane.write_file("LOG.1", kLog);
  std::string script = velko_script(1, 25) + "echo plain text\nprintf '%0100d\\n' 0\n";
  ASSERT_TRUE(pane.run(script));
  auto rows = pane.screen();
  EXPECT_EQ(text_of(rows[16]), "plain text");
  EXPECT_EQ(rows[16][0].fg, -1);
  EXPECT_EQ(rows[16][0].bg, -1);
  // The terminal's own line wrap is back on: 100 digits take two rows.
  EXPECT_EQ(text_of(rows[17]), std::string(80, '0'));
  EXPECT_EQ(text_of(rows[18]), std::string(20, '0'));
}

TEST_F(TmuxScreen, StartedOnTheLastRowTheWindowScrollsAboveIt) {
  Pane pane(80, 25);
  std::string log;
  for (int i = 0; i < 40; ++i)
    log += "Line " + std::to_string(i) + "\r\n";
  pane.write_file("LOG.1", log);
  ASSERT_TRUE(pane.run(velko_script(25, 25) + "printf x\n"));
  EXPECT_EQ(pane.file("status"), "0\n");
  auto rows = pane.screen();
  EXPECT_EQ(text_of(rows[24]), "MARK ON THE LAST ROW");
  EXPECT_EQ(text_of(rows[23]), "x") << "the shell goes on at velko's cursor";
  EXPECT_EQ(text_of(rows[22]), "Conversion complete.");
  EXPECT_EQ(text_of(rows[19]), "LOG.1D:");
  EXPECT_EQ(text_of(rows[17]), "Line 39");
}

TEST_F(TmuxScreen, FortyColumnsOnANarrowTerminal) {
  Pane pane(60, 20);
  pane.write_file("LOG.1", std::string(45, 'A') + "\r\n");
  ASSERT_TRUE(pane.run(velko_script(1, 20)));
  auto rows = pane.screen();
  // The credit line is longer than 40 columns: it takes two rows.
  EXPECT_EQ(text_of(rows[2]), "A transfer-log splitter, written by the");
  EXPECT_EQ(text_of(rows[3]), "velko developers");
  EXPECT_EQ(text_of(rows[7]), "LOG.1U:");
  EXPECT_EQ(text_of(rows[8]), std::string(40, 'A'));
  EXPECT_EQ(text_of(rows[9]), std::string(5, 'A'));
  EXPECT_EQ(text_of(rows[19]), "MARK ON THE LAST ROW");
}

TEST_F(TmuxScreen, TheErrorScreenAndNoColour) {
  for (bool no_colour : {false, true}) {
    SCOPED_TRACE(no_colour ? "NO_COLOR=1" : "in colour");
    Pane pane(80, 25);
    ASSERT_TRUE(pane.run(velko_script(1, 25, no_colour ? "NO_COLOR=1" : "")));
    EXPECT_EQ(pane.file("status"), "53\n");  // there is no LOG.1
    auto rows = pane.screen();
    EXPECT_EQ(text_of(rows[6]), "An error occured.");
    EXPECT_EQ(rows[6][0].fg, no_colour ? -1 : 9);  // PC light red is ANSI bright red
    EXPECT_EQ(rows[1][0].fg, no_colour ? -1 : 15);
  }
}

}  // namespace
}  // namespace velko
