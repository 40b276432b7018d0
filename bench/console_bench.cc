// What the console costs on a real terminal:
//
//   bytes  how many bytes the console sends the terminal for each byte a run prints, on a run
//          whose summaries scroll the text window hundreds of times: the whole program on the
//          fake host's terminal (ANSI codes), and the same prints drawn by hand with the
//          terminfo codes of real kinds of terminal;
//   start  the mean wall time of a run of the optimised binary in a tmux pane, which answers
//          the cursor-position query, against the same run with standard output to a file and
//          against /usr/bin/true.
//
// Usage: velko_console_bench [bytes|start]... [--runs N] [--rounds N] [--velko PATH]
// With no part named it measures both. Exits with status 1 when a figure misses its aim.
// `velko_console_bench log` writes the log that the byte count splits.
// `--in-pane RUNS FILE` is the part that console_pane.sh runs inside the pane.

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "host/ansi_codes.h"
#include "host/linux_host.h"
#include "host/terminfo_codes.h"
#include "runtime/console/console.h"
#include "runtime/console/cursor_reply.h"
#include "runtime/console/terminal_display.h"
#include "runtime/run/run_program.h"
#include "runtime/strings/ascii_case.h"
#include "splitter/run_sequence.h"
#include "support/fake_host.h"
#include "support/shell.h"

namespace velko {
namespace {

namespace fs = std::filesystem;
using test_support::shell_quoted;

constexpr int kLogLines = 400;
constexpr double kBytesAim = 1.3;            // terminal bytes per printed byte, bar a constant
constexpr double kStartUpAimMs = 5.0;        // "a few milliseconds" for a run in screen mode
constexpr int kCursorQueryTimeoutMs = 1000;  // as the terminal display waits for tmux

// ---------------------------------------------------------------------------------------
// The log

// A DSZ-format transfer log, the same at every run of the benchmark: mostly the driver's own
// upper-case code letters, lower-case ones as drivers that copied the format write them, a
// few failed transfers and serial-number checks, links from 2400 bps to 115200 (whose figures
// overflow the field widths), DOS paths with drive letters and a few Unix ones.
std::vector<std::string> transfer_log_lines(int count) {
  static const char kCodes[] = "ZZZZZZZZZZRRRRSSSSHHELhhhhhzzzzzzelv";
  static const int kRates[] = {2400, 9600, 14400, 19200, 28800, 33600, 38400, 57600, 115200};
  static const char* const kDirectories[] = {"C:\\UPLOAD\\", "V:\\UPLOAD\\", "D:\\BBS\\FILES\\", "",
                                             "/home/bbs/in/"};
  static const char* const kNames[] = {
      "ZLABP_13.ZIP", "DSZ.COM",     "PKZ204G.EXE",  "QMDM45.ZIP", "NEWS0412.TXT", "ALLFILES.ARJ",
      "TLX407.LZH",   "DOOM19S.ZIP", "TDRAW463.ZIP", "FD224.ZIP",  "BNU170.ZIP",   "NODELIST.A45"};
  std::mt19937 random(1177);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    char code = kCodes[pick(sizeof kCodes - 1)];
    char line[200];
    if (code == 'v') {
      std::snprintf(line, sizeof line, "%c %6ld %5u bps %4ld cps %3u errors %5u %4u %s %d", code,
                    1L, 0U, 0L, 0U, 0U, 128U, "s/n", 666);
      lines.push_back(line);
      continue;
    }
    bool failed = code == 'E' || code == 'e' || code == 'L' || code == 'l';
    int bps = kRates[pick(std::size(kRates))];
    long bytes = failed          ? 512 + pick(60000)
                 : pick(12) == 0 ? 1000000 + pick(900000)
                                 : 2000 + pick(600000);
    long cps = bps / 10 * (85 + pick(13)) / 100;
    unsigned errors = failed ? 1 + pick(30) : (pick(10) == 0 ? pick(5) : 0);
    unsigned stops = pick(4) == 0 ? pick(300) : 0;
    unsigned block = pick(8) == 0 ? 128 : (pick(6) == 0 ? 8192 : 1024);
    std::string name = kDirectories[pick(std::size(kDirectories))];
    if (pick(3) == 0) {
      name += kNames[pick(std::size(kNames))];
    } else {
      char numbered[16];
      std::snprintf(numbered, sizeof numbered, "F%05d.ZIP", i);
      name += numbered;
    }
    if (name[0] == '/') {
      for (char& c : name)
        c = lower_cased(c);
    }
    std::snprintf(line, sizeof line, "%c %6ld %5u bps %4ld cps %3u errors %5u %4u %s %d", code,
                  bytes, static_cast<unsigned>(bps), cps, errors, stops, block, name.c_str(),
                  pick(5) == 0 ? 666 : 1177);
    lines.push_back(line);
  }
  return lines;
}

std::string log_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines)
    text += line + "\r\n";
  return text;
}

// The two summaries the program builds: the items of each pass, each ended by a CR. The log's
// lines hold no commas or quotes, so each line is one item.
struct Summaries {
  std::string upper;
  std::string lower;
};

Summaries summaries_of(const std::vector<std::string>& lines) {
  Summaries s;
  for (const std::string& line : lines) {
    char first = line.empty() ? ' ' : line[0];
    if (!(first >= 'a' && first <= 'z')) s.upper += line + "\r";
    if (!(first >= 'A' && first <= 'Z')) s.lower += line + "\r";
  }
  return s;
}

// ---------------------------------------------------------------------------------------
// Bytes

// The program's console calls on a run of LOG.1 whose passes gave `s`, call for call.
void print_run(Console& c, const Summaries& s) {
  c.print_line("");
  c.set_colour(15);
  c.print_line("Tarnwick");
  c.set_colour(9);
  c.print_line("A transfer-log splitter, written by the velko developers");
  c.set_colour(7);
  c.print_line("");
  c.print_text("SCANNING ");
  c.print_line("LOG.1");
  c.print_line("");
  c.print_text("LOG.1U");
  c.print_line(":");
  c.print_line(s.upper);
  c.print_text("LOG.1D");
  c.print_line(":");
  c.print_line(s.lower);
  c.print_line("");
  c.print_line("Conversion complete.");
}

struct WholeRun {
  int status = -1;
  std::string output;
  int writes = 0;  // calls that wrote to standard output
};

// The whole program on the fake host, splitting /w/LOG.1; on an 80 x 25 terminal whose cursor
// is at the top left, or with standard output redirected.
WholeRun whole_run(const std::string& log, bool terminal) {
  FakeHost host;
  host.add_directory("/w");
  host.set_current_directory("/w");
  host.add_file("/w/LOG.1", log);
  host.set_arguments({"LOG.1"});
  if (terminal) host.set_terminal({80, 25}, "\033[1;1R");
  WholeRun run;
  run.status = run_program(host, run_sequence);
  run.output = host.standard_output();
  run.writes = static_cast<int>(host.standard_output_writes().size());
  return run;
}

// What print_run prints in redirected mode.
std::string printed(const Summaries& s) {
  FakeHost host;
  Console console(host);
  console.start_up();
  print_run(console, s);
  console.restore();
  return host.standard_output();
}

// Bytes charged to each kind of display call.
struct Accounts {
  std::size_t cells = 0;
  std::size_t cell_bytes = 0;
  std::size_t scrolls = 0;
  std::size_t scroll_bytes = 0;
  std::size_t other_bytes = 0;  // take-over, blanking, cursor, give-back
};

// A display that passes every call on to a terminal display, has it write out at once, and
// charges what it wrote to that kind of call. Writing out early changes how the bytes are
// grouped into writes, not the bytes.
class AccountingDisplay final : public Display {
 public:
  AccountingDisplay(FakeHost& host, std::unique_ptr<Display> inner, Accounts& accounts)
      : host_(host), inner_(std::move(inner)), accounts_(accounts) {}

  DisplayGeometry geometry() override { return inner_->geometry(); }
  void take_over(const CellGrid& grid) override {
    charge(accounts_.other_bytes, [&] { inner_->take_over(grid); });
  }
  void write_cells(int row, int column, std::span<const Cell> cells) override {
    accounts_.cells += cells.size();
    charge(accounts_.cell_bytes, [&] { inner_->write_cells(row, column, cells); });
  }
  void scroll_up(int top, int bottom, Attribute fill) override {
    ++accounts_.scrolls;
    charge(accounts_.scroll_bytes, [&] { inner_->scroll_up(top, bottom, fill); });
  }
  void blank(int top, int bottom, Attribute fill) override {
    charge(accounts_.other_bytes, [&] { inner_->blank(top, bottom, fill); });
  }
  void hide_cursor() override {
    charge(accounts_.other_bytes, [&] { inner_->hide_cursor(); });
  }
  void write_direct(int row, int column, std::string_view bytes) override {
    charge(accounts_.other_bytes, [&] { inner_->write_direct(row, column, bytes); });
  }
  void bell() override {
    charge(accounts_.other_bytes, [&] { inner_->bell(); });
  }
  void flush(int row, int column) override { inner_->flush(row, column); }
  void redraw(int cursor_row, bool resumed) override {
    charge(accounts_.other_bytes, [&] { inner_->redraw(cursor_row, resumed); });
  }
  void give_back(int row, int column) override {
    charge(accounts_.other_bytes, [&] { inner_->give_back(row, column); });
  }

 private:
  void charge(std::size_t& account, const std::function<void()>& call) {
    std::size_t before = host_.standard_output().size();
    call();
    inner_->flush(0, 0);
    account += host_.standard_output().size() - before;
  }

  FakeHost& host_;
  std::unique_ptr<Display> inner_;
  Accounts& accounts_;
};

using CodesFactory = std::function<std::unique_ptr<TerminalCodes>()>;

// A terminal display on `host` with the fake host's terminal: 80 x 25, cursor at the top
// left, UTF-8 and colour.
std::unique_ptr<Display> display_on(FakeHost& host, const CodesFactory& codes) {
  TerminalOptions options;
  options.geometry = {80, 25, 1, 1};
  options.screen_rows = 25;
  options.screen_columns = 80;
  return std::make_unique<TerminalDisplay>(host, codes(), options);
}

// What the display sends the terminal for print_run.
std::string drawn(const CodesFactory& codes, const Summaries& s) {
  FakeHost host;
  Console console(host);
  console.start_up(display_on(host, codes));
  print_run(console, s);
  console.restore();
  return host.standard_output();
}

Accounts accounts_of(const CodesFactory& codes, const Summaries& s, std::size_t* total) {
  FakeHost host;
  Accounts accounts;
  {
    Console console(host);
    console.start_up(std::make_unique<AccountingDisplay>(host, display_on(host, codes), accounts));
    print_run(console, s);
    console.restore();
  }
  *total = host.standard_output().size();
  return accounts;
}

// What the display sends for one summary line once the window is full: the line's cells, its
// scroll, and what the cell after it needs before it can be drawn (so one whole cycle).
std::string scroll_cycle(const CodesFactory& codes, const std::string& item) {
  FakeHost host;
  Console console(host);
  console.start_up(display_on(host, codes));
  for (int i = 0; i < 30; ++i)
    console.print_text(item + "\r");
  console.flush();
  std::size_t mark = host.standard_output().size();
  console.print_text(item + "\r");
  console.flush();
  return host.standard_output().substr(mark);
}

// `bytes` readably: the summary line as <line, N bytes>, runs of blanks counted, control
// bytes as C escapes.
std::string readable(const std::string& bytes, const std::string& item) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    if (!item.empty() && bytes.compare(i, item.size(), item) == 0) {
      out += "<line, " + std::to_string(item.size()) + " bytes>";
      i += item.size();
      continue;
    }
    std::size_t blanks = bytes.find_first_not_of(' ', i);
    if (blanks == std::string::npos) blanks = bytes.size();
    if (blanks - i >= 4) {
      out += "<" + std::to_string(blanks - i) + " blanks>";
      i = blanks;
      continue;
    }
    char c = bytes[i++];
    if (c == '\033') {
      out += "\\e";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (static_cast<unsigned char>(c) < 32) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

std::unique_ptr<TerminalCodes> terminfo(const char* name) {
  return terminfo_codes(STDERR_FILENO, name);
}

// Prints the byte table; returns false when a kind misses the aim or a check fails.
bool measure_bytes() {
  std::vector<std::string> lines = transfer_log_lines(kLogLines);
  std::string log = log_text(lines);
  Summaries full = summaries_of(lines);
  Summaries none;

  WholeRun term_full = whole_run(log, true);
  WholeRun term_empty = whole_run("", true);
  WholeRun plain_full = whole_run(log, false);
  WholeRun plain_empty = whole_run("", false);
  for (const WholeRun* run : {&term_full, &term_empty, &plain_full, &plain_empty}) {
    if (run->status != 0) {
      std::printf("a whole run failed with status %d: the log no longer fits\n", run->status);
      return false;
    }
  }
  // The prints drawn by hand must be the program's own, or their figures mean nothing.
  std::string printed_full = printed(full);
  std::string printed_empty = printed(none);
  if (printed_full != plain_full.output || printed_empty != plain_empty.output) {
    std::printf(
        "the prints drawn by hand are no longer what the program prints; bring\n"
        "print_run in bench/console_bench.cc up to date with the program\n");
    return false;
  }
  CodesFactory ansi = [] { return std::make_unique<AnsiCodes>(); };
  if (drawn(ansi, full) != term_full.output || drawn(ansi, none) != term_empty.output) {
    std::printf("the display drawn by hand no longer writes what the whole run writes\n");
    return false;
  }

  std::size_t line_bytes = log.size();
  std::printf("Bytes to the terminal per byte printed\n");
  std::printf(
      "log: %d DSZ lines, %zu bytes; %zu bytes printed (redirected), %zu of them on an\n"
      "empty log; 80 x 25 terminal, cursor at 1,1\n\n",
      kLogLines, line_bytes, plain_full.output.size(), plain_empty.output.size());

  struct Kind {
    const char* name;
    CodesFactory codes;
    bool whole_run;
  };
  const Kind kinds[] = {
      {"whole run, fake host (ANSI)", ansi, true},
      {"ansi", ansi, false},
      {"xterm-256color", [] { return terminfo("xterm-256color"); }, false},
      {"tmux-256color", [] { return terminfo("tmux-256color"); }, false},
      {"linux", [] { return terminfo("linux"); }, false},
  };

  std::printf("%-28s %9s %9s %6s %7s %7s %12s  %s\n", "terminal", "terminal", "printed", "ratio",
              "fixed", "fixed", "ratio less", "aim");
  std::printf("%-28s %9s %9s %6s %7s %7s %12s  %s\n", "", "bytes", "bytes", "", "term.", "printed",
              "fixed", "< 1.3");
  bool ok = true;
  double p_full = static_cast<double>(plain_full.output.size());
  double p_empty = static_cast<double>(plain_empty.output.size());
  std::vector<const Kind*> drawn_kinds;
  for (const Kind& kind : kinds) {
    if (!kind.whole_run && !kind.codes()) {
      std::printf("%-28s no terminfo entry\n", kind.name);
      continue;
    }
    if (!kind.whole_run) drawn_kinds.push_back(&kind);
    double t_full = static_cast<double>(kind.whole_run ? term_full.output.size()
                                                       : drawn(kind.codes, full).size());
    double t_empty = static_cast<double>(kind.whole_run ? term_empty.output.size()
                                                        : drawn(kind.codes, none).size());
    double less_fixed = (t_full - t_empty) / (p_full - p_empty);
    bool meets = less_fixed < kBytesAim;
    ok = ok && meets;
    std::printf("%-28s %9.0f %9.0f %6.3f %7.0f %7.0f %12.3f  %s\n", kind.name, t_full, p_full,
                t_full / p_full, t_empty, p_empty, less_fixed, meets ? "meets" : "MISSES");
  }

  std::printf(
      "\nwrites to standard output: %d on the terminal (%d on the empty log), %d redirected "
      "(%d)\n",
      term_full.writes, term_empty.writes, plain_full.writes, plain_empty.writes);

  std::printf("\nwhere the bytes go (the same run, each display call written out at once)\n");
  std::printf("%-16s %7s %9s %8s %8s %9s %8s\n", "terminal", "cells", "cell", "scrolls", "scroll",
              "per", "other");
  std::printf("%-16s %7s %9s %8s %8s %9s %8s\n", "", "", "bytes", "", "bytes", "scroll", "bytes");
  for (const Kind* kind : drawn_kinds) {
    std::size_t total = 0;
    Accounts a = accounts_of(kind->codes, full, &total);
    if (total != drawn(kind->codes, full).size()) {
      std::printf("%-16s writing out at once changed the bytes (%zu)\n", kind->name, total);
      ok = false;
      continue;
    }
    std::printf("%-16s %7zu %9zu %8zu %8zu %9.1f %8zu\n", kind->name, a.cells, a.cell_bytes,
                a.scrolls, a.scroll_bytes,
                a.scrolls ? static_cast<double>(a.scroll_bytes) / a.scrolls : 0.0, a.other_bytes);
  }

  // A typical line, and one that fills the row to its last column.
  for (std::size_t width : {lines[0].size(), std::size_t{80}}) {
    auto item = std::find_if(lines.begin(), lines.end(),
                             [&](const std::string& line) { return line.size() == width; });
    if (item == lines.end()) continue;
    std::printf("\none summary line at the window's bottom, %zu bytes printed (the line, CR LF):\n",
                item->size() + 2);
    for (const Kind* kind : drawn_kinds) {
      std::string cycle = scroll_cycle(kind->codes, *item);
      std::printf("  %-16s %4zu bytes: %s\n", kind->name, cycle.size(),
                  readable(cycle, *item).c_str());
    }
  }
  return ok;
}

// ---------------------------------------------------------------------------------------
// Start-up

int shell(const std::string& command) {
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Inside the pane: times `runs` cursor-position queries and `runs` loads of the terminal's
// codes through the real host, and adds them to `file`.
int in_pane(int runs, const std::string& file) {
  char name[] = "velko_console_bench";
  char* argv[] = {name, nullptr};
  LinuxHost host(1, argv);
  using Clock = std::chrono::steady_clock;
  int answered = 0;
  host.take_terminal();
  auto start = Clock::now();
  for (int i = 0; i < runs; ++i) {
    if (!host.ask_terminal("\033[6n", find_cursor_reply, kCursorQueryTimeoutMs).empty()) {
      ++answered;
    }
  }
  auto query_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
  host.give_terminal_back();
  start = Clock::now();
  for (int i = 0; i < runs; ++i) {
    if (!host.terminal_codes()) return 1;
  }
  auto codes_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start);
  std::ofstream out(file, std::ios::app);
  out << "cursor-query " << query_ns.count() << " " << runs << " " << answered << "\n";
  out << "terminal-codes " << codes_ns.count() << " " << runs << "\n";
  return out ? 0 : 1;
}

// The rounds of one command in the pane.
struct Series {
  double total_ns = 0;
  int runs = 0;
  int answered = 0;
  double best_round_ms = 0;  // the fastest round's mean
  double mean_ms() const { return runs > 0 ? total_ns / runs / 1e6 : 0; }
  void add_round(double ns, int round_runs) {
    if (round_runs <= 0) return;
    double round_ms = ns / round_runs / 1e6;
    if (runs == 0 || round_ms < best_round_ms) best_round_ms = round_ms;
    total_ns += ns;
    runs += round_runs;
  }
};

// Runs console_pane.sh in a tmux pane of a private server and reads back what it wrote.
bool run_pane(const std::string& velko, int runs, int rounds, std::map<std::string, Series>* series,
              std::string* term) {
  char pattern[] = "/tmp/vk-console-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::printf("no scratch directory\n");
    return false;
  }
  fs::path dir = pattern;
  std::string socket = "vk-console-bench-" + std::to_string(getpid());
  std::string tmux = "env -u TMUX tmux -L " + socket + " -f /dev/null ";
  fs::path results = dir / "results";
  std::string script = "bash --norc --noprofile " + shell_quoted(VELKO_PANE_SCRIPT) + " " +
                       shell_quoted(velko) + " " +
                       shell_quoted(fs::read_symlink("/proc/self/exe").string()) + " " +
                       std::to_string(runs) + " " + std::to_string(rounds) + " " +
                       shell_quoted(results.string()) + " " + shell_quoted(socket);
  shell(tmux + "new-session -d -x 80 -y 25 -c " + shell_quoted(dir.string()) + " " +
        shell_quoted(script));
  bool finished = shell("timeout 900 " + tmux + "wait-for done") == 0;
  if (!finished) std::printf("the pane did not finish\n");
  shell(tmux + "kill-server 2>/dev/null");
  // The server's socket file goes with it: a server that has exited leaves it behind.
  const char* socket_dir = std::getenv("TMUX_TMPDIR");
  std::error_code ignored;
  fs::remove(fs::path(socket_dir && *socket_dir ? socket_dir : "/tmp") /
                 ("tmux-" + std::to_string(getuid())) / socket,
             ignored);

  std::ifstream in(results);
  if (finished && !in) {
    std::printf("the pane wrote no results\n");
    finished = false;
  }
  std::string line;
  while (finished && std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key;
    fields >> key;
    if (key == "term") {
      fields >> *term;
      continue;
    }
    double ns = 0;
    int round_runs = 0;
    int answered = 0;
    fields >> ns >> round_runs >> answered;
    Series& s = (*series)[key];
    s.add_round(ns, round_runs);
    s.answered += answered;
  }
  fs::remove_all(dir);
  return finished;
}

// Prints the start-up table; returns false when screen mode misses its aim.
bool measure_start_up(const std::string& velko, int runs, int rounds) {
  std::printf("Start-up in a tmux pane (80 x 25)\n");
  if (shell("command -v tmux >/dev/null") != 0) {
    std::printf("tmux is not installed: not measured\n");
    return true;
  }
  std::map<std::string, Series> s;
  std::string term = "?";
  if (!run_pane(velko, runs, rounds, &s, &term)) return false;
  const char* const keys[] = {"screen-empty",       "screen-missing", "redirected-empty",
                              "redirected-missing", "true",           "cursor-query",
                              "terminal-codes"};
  for (const char* key : keys) {
    if (!s.count(key) || s[key].runs == 0) {
      std::printf("the pane gave no figure for %s\n", key);
      return false;
    }
  }
  std::printf(
      "TERM=%s in the pane; wall time per run over %d runs of each command in %d rounds\n"
      "that take turns, timed in the pane with date +%%s%%N around a shell loop (its fork and\n"
      "exec are in every figure); best round: the mean of the fastest round\n\n",
      term.c_str(), s["true"].runs, rounds);
  struct Row {
    const char* label;
    const char* key;
  };
  const Row rows[] = {
      {"velko empty.1 (screen, the pane answers)", "screen-empty"},
      {"velko missing.1 (screen, error screen)", "screen-missing"},
      {"velko empty.1 >file (redirected)", "redirected-empty"},
      {"velko missing.1 >file (redirected)", "redirected-missing"},
      {"/usr/bin/true", "true"},
  };
  const Series& base = s["true"];
  std::printf("%-42s %10s %10s %10s %10s\n", "command", "mean (ms)", "less true", "best round",
              "less true");
  for (const Row& row : rows) {
    const Series& r = s[row.key];
    std::printf("%-42s %10.3f %10.3f %10.3f %10.3f\n", row.label, r.mean_ms(),
                r.mean_ms() - base.mean_ms(), r.best_round_ms,
                r.best_round_ms - base.best_round_ms);
  }
  const Series& query = s["cursor-query"];
  std::printf("\nin the pane, through the real host, %d calls each:\n", query.runs);
  std::printf("  cursor-position query and answer   %8.3f ms each (%d of %d answered)\n",
              query.mean_ms(), query.answered, query.runs);
  std::printf("  terminfo entry loaded              %8.3f ms each\n",
              s["terminal-codes"].mean_ms());

  const Series& screen = s["screen-empty"];
  const Series& redirected = s["redirected-empty"];
  bool meets = screen.mean_ms() < kStartUpAimMs && query.answered == query.runs;
  std::printf(
      "\nscreen mode less redirected, on the empty log: %+.3f ms (mean), %+.3f ms (best round)\n"
      "a run in screen mode takes %.3f ms: %s the aim of a few milliseconds (under %.0f ms)\n",
      screen.mean_ms() - redirected.mean_ms(), screen.best_round_ms - redirected.best_round_ms,
      screen.mean_ms(), meets ? "meets" : "MISSES", kStartUpAimMs);
  return meets;
}

int bench_main(int argc, char** argv) {
  bool bytes = false;
  bool start = false;
  int runs = 200;
  int rounds = 5;
  std::string velko = VELKO_BINARY;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--in-pane" && i + 2 < argc) return in_pane(std::atoi(argv[i + 1]), argv[i + 2]);
    if (arg == "log") {
      std::string log = log_text(transfer_log_lines(kLogLines));
      std::fwrite(log.data(), 1, log.size(), stdout);
      return 0;
    }
    if (arg == "bytes") {
      bytes = true;
    } else if (arg == "start") {
      start = true;
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (arg == "--velko" && i + 1 < argc) {
      velko = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [bytes|start]... [--runs N] [--rounds N] [--velko PATH] | log\n",
                   argv[0]);
      return 2;
    }
  }
  if (!bytes && !start) bytes = start = true;
  bool ok = true;
  if (bytes) ok = measure_bytes() && ok;
  if (bytes && start) std::printf("\n");
  if (start) ok = measure_start_up(velko, runs > 0 ? runs : 200, rounds > 0 ? rounds : 5) && ok;
  std::fflush(stdout);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace velko

int main(int argc, char** argv) {
  return velko::bench_main(argc, argv);
}
