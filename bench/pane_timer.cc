// velko_pane_timer: how long commands take to reach a terminal, timed from their start to the
// moment the terminal has taken the last byte they wrote. Run in a tmux pane by pane_runs.sh.
//
// A terminal answers a cursor-position query only once it has taken everything written
// before it; so before each run the terminal is asked until it answers (nothing of the run
// before is still on its way), and after the command has ended it is asked once more, inside
// the time. Both commands pay that one answer. The commands take turns run by run, in rounds,
// and each round gives each command its median.
//
// Usage: velko_pane_timer ROUNDS RUNS CSV --run NAME PROGRAM [ARG...] [--run NAME ...]
// Appends "round,NAME,median seconds" to CSV. A command given with --quiet instead of --run
// writes its standard output to /dev/null: its own work, without the terminal's.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAnswerTimeoutMs = 5000;

struct Command {
  std::string name;
  bool quiet = false;
  std::vector<char*> argv;  // null-terminated
  std::vector<double> seconds;
};

// Asks the terminal where its cursor is and waits for the answer; false when none comes.
bool terminal_caught_up(int tty) {
  termios saved{};
  if (::tcgetattr(tty, &saved) != 0) return false;
  termios quiet = saved;
  quiet.c_lflag &= ~(ICANON | ECHO);
  quiet.c_cc[VMIN] = 0;
  quiet.c_cc[VTIME] = 0;
  ::tcsetattr(tty, TCSANOW, &quiet);
  bool answered = ::write(tty, "\033[6n", 4) == 4;
  for (char c = 0; answered && c != 'R';) {
    pollfd ready{tty, POLLIN, 0};
    answered = ::poll(&ready, 1, kAnswerTimeoutMs) == 1 && ::read(tty, &c, 1) == 1;
  }
  ::tcsetattr(tty, TCSANOW, &saved);
  return answered;
}

// Seconds from the command's start to the terminal's answer after its end; negative when it
// could not be run or timed.
double time_run(int tty, const Command& command) {
  if (!terminal_caught_up(tty)) return -1;
  auto start = Clock::now();
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  if (command.quiet) {
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = 0;
  int spawned =
      ::posix_spawn(&pid, command.argv[0], &actions, nullptr, command.argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!terminal_caught_up(tty)) return -1;
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  auto starts_command = [](const char* arg) {
    return std::strcmp(arg, "--run") == 0 || std::strcmp(arg, "--quiet") == 0;
  };
  if (argc < 7 || !starts_command(argv[4])) {
    std::fprintf(stderr, "usage: %s ROUNDS RUNS CSV --run|--quiet NAME PROGRAM [ARG...] ...\n",
                 argv[0]);
    return 2;
  }
  int rounds = std::atoi(argv[1]);
  int runs = std::atoi(argv[2]);
  std::vector<Command> commands;
  for (int i = 4; i < argc; ++i) {
    if (starts_command(argv[i]) && i + 2 < argc) {
      commands.push_back({argv[i + 1], std::strcmp(argv[i], "--quiet") == 0, {}, {}});
      i += 1;
      continue;
    }
    commands.back().argv.push_back(argv[i]);
  }
  for (Command& command : commands)
    command.argv.push_back(nullptr);

  int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
  if (tty < 0) {
    std::perror("/dev/tty");
    return 1;
  }
  std::FILE* csv = std::fopen(argv[3], "a");
  if (!csv) {
    std::perror(argv[3]);
    return 1;
  }
  for (Command& command : commands) {  // a warm-up run of each
    if (time_run(tty, command) < 0) {
      std::fprintf(stderr, "%s: no run, or no answer from the terminal\n", command.name.c_str());
      return 1;
    }
  }
  for (int round = 1; round <= rounds; ++round) {
    for (Command& command : commands)
      command.seconds.clear();
    for (int run = 0; run < runs; ++run) {
      for (Command& command : commands) {
        double seconds = time_run(tty, command);
        if (seconds < 0) return 1;
        command.seconds.push_back(seconds);
      }
    }
    for (const Command& command : commands)
      std::fprintf(csv, "%d,%s,%.9f\n", round, command.name.c_str(), median(command.seconds));
  }
  return std::fclose(csv) == 0 ? 0 : 1;
}
