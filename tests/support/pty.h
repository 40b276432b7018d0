#pragma once

#include <sys/types.h>
#include <termios.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A pseudo-terminal whose terminal side is the controlling terminal and the standard input,
// output and error of one child process, in a session of its own. The test plays the terminal:
// it reads what the child writes and types keys.
namespace velko::test_support {

class Pty {
 public:
  Pty(int columns = 80, int rows = 25);
  ~Pty();  // the child, if it still runs, is killed
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // Runs `body` in the child, which exits with what it returns.
  void start(const std::function<int()>& body);
  // Runs a program with the test's environment, less any NO87= entry, and with `environment`
  // (NAME=value entries) over it, in `directory`.
  void start_program(const std::vector<std::string>& argv,
                     const std::vector<std::string>& environment = {},
                     const std::string& directory = ".");

  // Reads what the child writes until `text` is among it; false after `timeout_ms`.
  bool wait_for(std::string_view text, int timeout_ms = 5000);
  // Reads whatever comes within `timeout_ms`.
  void read_for(int timeout_ms);
  // Everything the child has written and the test has read.
  const std::string& output() const { return output_; }
  // Bytes as the terminal sends them to the child: typed keys, answers to queries.
  void type(std::string_view bytes);
  // Closes the terminal's other side, as a window or a link that goes away does: the
  // terminal hangs up, and the session's leader gets SIGHUP.
  void hang_up();
  // Waits for the child to end, reading its output meanwhile; its exit status, or minus the
  // number of the signal that ended it, or 1000 when it has not ended in `timeout_ms`.
  int wait(int timeout_ms = 10000);
  // Waits until the child has stopped (SIGTSTP or SIGSTOP); false after `timeout_ms`.
  bool wait_until_stopped(int timeout_ms = 5000);

  pid_t pid() const { return pid_; }
  // The terminal's side, for its settings as the child leaves them.
  int terminal() const { return slave_; }

 private:
  void begin_child();

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  std::string output_;
};

// Makes the kernel refuse TIOCSTI (with EIO, as Linux 6.2 and later do where legacy TIOCSTI is
// off) to this process and every process it starts, with a seccomp filter; "" once done, else
// why it cannot be done here. For a pty's child.
std::string refuse_key_injection();

// A terminal's settings as tcgetattr gives them, and whether two are the same in every flag
// and control character (the speeds aside).
termios settings_of(int fd);
bool same_settings(const termios& a, const termios& b);

// Shell commands that report, in hex between @@left and @@end, what a program left in the
// terminal's input for the next reader. Out of canonical mode and echo, od gets the bytes
// without waiting for a line end and without their echo in the output, and its read gives up
// after 0.3 s without input, so that od ends at the end of what was waiting.
inline constexpr std::string_view kReportLeftOver =
    "stty -icanon -echo min 0 time 3; printf '@@left'; od -An -tx1; echo '@@end'";

// What a program left in the terminal's input for the next reader, as a script reported it
// after it with kReportLeftOver. "(not reported)" when the report is not in the output.
std::string left_over(const Pty& pty);

}  // namespace velko::test_support
