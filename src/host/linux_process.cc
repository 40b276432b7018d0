// The Linux host's process face: the command line, the environment, the standard streams and
// the process's end.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "host/linux_host.h"
#include "host/signal_state.h"
#include "host/stat_info.h"

extern char** environ;

namespace velko {

std::vector<std::string> LinuxHost::arguments() {
  return arguments_;
}

std::optional<std::string_view> LinuxHost::environment_value(std::string_view name) {
  // Each entry is compared only as far as it matches: measuring every entry of a long
  // environment would cost more than the rest of a short run's start.
  for (char** entry = environ; entry && *entry; ++entry) {
    const char* at = *entry;
    std::size_t i = 0;
    while (i < name.size() && at[i] == name[i])
      ++i;
    if (i == name.size() && at[i] == '=') return std::string_view(at + i + 1);
  }
  return std::nullopt;
}

bool LinuxHost::standard_output_is_terminal() {
  // What standard output is does not change while the run goes on.
  if (!output_is_terminal_) output_is_terminal_ = ::isatty(STDOUT_FILENO) == 1;
  return *output_is_terminal_;
}

bool LinuxHost::standard_input_is_terminal() {
  return ::isatty(STDIN_FILENO) == 1;
}

std::optional<HostFileInfo> LinuxHost::standard_stream_file(StandardStream stream) {
  auto& file = stream_files_[static_cast<int>(stream)];
  if (!file) {
    struct stat st;
    file.emplace();
    int fd = stream == StandardStream::output ? STDOUT_FILENO : STDERR_FILENO;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) *file = info_of(st);
  }
  return *file;
}

void LinuxHost::shut_standard_stream(StandardStream stream) {
  stream_shut_[static_cast<int>(stream)] = true;
}

void LinuxHost::write_standard_output(std::string_view bytes) {
  write_stream(StandardStream::output, bytes);
}

void LinuxHost::write_standard_error(std::string_view bytes) {
  write_stream(StandardStream::error, bytes);
}

void LinuxHost::write_stream(StandardStream stream, std::string_view bytes) {
  if (stream_shut_[static_cast<int>(stream)]) return;
  // Until the run has ended, a standard output on disk may yet prove to be the log or an
  // output: nothing reaches it before then.
  if (!streams_released_ && standard_stream_file(StandardStream::output)) {
    if (held_streams_.empty() || held_streams_.back().first != stream) {
      held_streams_.emplace_back(stream, std::string());
    }
    held_streams_.back().second += bytes;
    return;
  }
  write_out(stream, bytes);
}

void LinuxHost::write_out(StandardStream stream, std::string_view bytes) {
  bool output = stream == StandardStream::output;
  HostResult<std::size_t> written =
      write_file(output ? STDOUT_FILENO : STDERR_FILENO, bytes.data(), bytes.size());
  if (!output || written.value == bytes.size() || written.error == EPIPE) return;
  if (output_loss_.bytes == 0) output_loss_.error = written.error;
  output_loss_.bytes += bytes.size() - written.value;
}

void LinuxHost::write_held_streams() {
  for (const auto& [stream, bytes] : held_streams_) {
    if (stream_shut_[static_cast<int>(stream)]) continue;
    write_out(stream, bytes);
  }
  held_streams_.clear();
}

StreamLoss LinuxHost::release_standard_streams() {
  write_held_streams();
  streams_released_ = true;
  return output_loss_;
}

// Straight out: unwinding the run's frames would only give back memory, and the first
// exception of a process costs as much as a small log's whole split.
void LinuxHost::end_process(int status) {
  write_held_streams();
  std::exit(status);
}

void LinuxHost::switch_break_checking_off() {
  signal_state::ignore_break_signals();
}

// A process's signal dispositions end with it, and the ending exits right after this: putting
// them back would change nothing anyone could see.
void LinuxHost::restore_break_checking() {
}

}  // namespace velko
