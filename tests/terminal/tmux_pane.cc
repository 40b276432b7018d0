/*
 * Runs a shell in a private, detached tmux server and reads its terminal back as cells. A pane
 * gets its scratch directory and socket path when constructed; the server starts only with a
 * script or an interactive shell, so that call comes before keys, resizes or captures. Every tmux
 * command goes through one helper that names the socket. Captures pass through the parser into
 * rows of cells, which the text lookups and row checks then read.
 */
#include "tmux_pane.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

namespace velko::test_support {

namespace fs = std::filesystem;

// The pen outlives a newline, so colours set on one row hold on the next until a code changes
// them. A newline at the very end opens one more, empty row.
std::vector<PaneRow> parse_capture(const std::string& capture) {
  std::vector<PaneRow> rows(1);
  PaneCell pen;
  for (std::size_t i = 0; i < capture.size();) {
    char c = capture[i];
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == '\033' && i + 1 < capture.size() && capture[i + 1] == '[') {
      // Parameters hold digits and semicolons, so the first of these letters ends the sequence.
      // Only m changes the pen; the others are skipped.
      std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmr", i + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') {
        std::vector<int> codes;
        std::string params = capture.substr(i + 2, end - i - 2);
        std::size_t at = 0;
        // An empty parameter counts as 0, so a bare ESC[m resets the pen and "1;" gives 1, 0.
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
          // 38;5;12 sets fg to 12; skipping two codes keeps the 5 from being taken for blink.
          if ((code == 38 || code == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
            (code == 38 ? pen.fg : pen.bg) = codes[k + 2];
            k += 2;
          }
        }
      }
      i = end + 1;
    } else {
      auto lead = static_cast<unsigned char>(c);
      // The UTF-8 lead byte gives the length: 0xE2 starts a three-byte glyph, kept in one cell.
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
  // For a blank row the search gives npos, and npos + 1 wraps to 0: an empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

Pane::Pane(int columns, int rows) : columns_(columns), rows_(rows) {
  dir_ = fs::temp_directory_path() /
         ("velko-tmux-" + std::to_string(getpid()) + "-" + std::to_string(++count_));
  fs::create_directories(dir_);
  // The server's socket lives in the scratch directory, so that removing the directory removes
  // it; under tmux's own directory for sockets every pane would leave one behind.
  socket_ = (dir_ / "tmux.sock").string();
}

// The server goes first, while its socket still exists; the error code keeps a failed removal from
// throwing out of the destructor.
Pane::~Pane() {
  tmux("kill-server");
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void Pane::write_file(const std::string& name, const std::string& bytes) {
  std::ofstream(dir_ / name, std::ios::binary) << bytes;
}

// A missing file reads as "", which lets callers poll until a command has written it.
std::string Pane::file(const std::string& name) {
  std::ifstream in(dir_ / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Pane::finished_command(const std::string& socket) {
  return "tmux -S " + shell_quoted(socket) + " wait-for -S done";
}

bool Pane::run(const std::string& script, bool wait) {
  // The sleep keeps the pane open after the signal, so its screen can still be read.
  write_file("script.sh", script + "\n" + finished_command(socket_) + "\nsleep 120\n");
  tmux("new-session -d -x " + std::to_string(columns_) + " -y " + std::to_string(rows_) + " -c " +
       shell_quoted(dir_.string()) + " " + shell_quoted("bash --norc --noprofile script.sh"));
  return !wait || wait_until_finished();
}

bool Pane::wait_until_finished() {
  // tmux remembers a signal sent before anyone waits, so a quick script is not missed. On a
  // timeout the status is 124, hence false.
  return run_command("timeout 20 tmux -S " + shell_quoted(socket_) + " wait-for done; echo $?") ==
         "0\n";
}

void Pane::start_shell() {
  tmux("new-session -d -x " + std::to_string(columns_) + " -y " + std::to_string(rows_) + " -c " +
       shell_quoted(dir_.string()) + " " + shell_quoted("env PS1='$ ' bash --norc --noprofile -i"));
}

std::string Pane::pid_of(const std::string& name) {
  // Only direct children match, so a script's subshell must exec the program to be found.
  std::string found = run_command("pgrep -P " + show("#{pane_pid}") + " -x " + shell_quoted(name));
  return found.substr(0, found.find('\n'));
}

void Pane::resize(int columns, int rows) {
  tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::vector<PaneRow> Pane::screen() {
  return parse_capture(tmux("capture-pane -e -p -N"));  // with the blanks at the ends of rows
}

std::vector<PaneRow> Pane::history_and_screen() {
  return parse_capture(tmux("capture-pane -e -p -N -S -"));
}

std::string Pane::show(const std::string& format) {
  std::string out = tmux("display -p " + shell_quoted(format));
  return out.substr(0, out.find('\n'));
}

void Pane::send_keys(const std::string& keys) {
  // The shell splits the keys unquoted: text with spaces needs quotes of its own, as in 'kill %1'
  // Enter.
  tmux("send-keys " + keys);
}

bool Pane::wait_for_text(const std::string& text, int timeout_ms) {
  // Counts only the sleeps, not the time captures take; text broken across two rows is not found.
  for (int waited = 0; waited < timeout_ms; waited += 50) {
    for (const PaneRow& row : screen()) {
      if (text_of(row).find(text) != std::string::npos) return true;
    }
    sleep_ms(50);
  }
  return false;
}

std::string Pane::tmux(const std::string& arguments) {
  return run_command("tmux -S " + shell_quoted(socket_) + " " + arguments + " 2>/dev/null");
}

void expect_rows(Pane& pane, const std::vector<std::string>& rows) {
  auto shown = pane.screen();
  for (std::size_t r = 0; r < rows.size(); ++r)
    EXPECT_EQ(text_of(shown[r]), rows[r]) << "row " << r + 1;
}

}  // namespace velko::test_support
