/*
 * Runs the velko binary as a child process and gives tests its exit status, its output and the
 * directory it worked in. Both launch paths build argument and environment vectors first, then
 * fork, redirect the standard streams, change directory and exec; a setup step that is checked and
 * fails, or a failed exec, ends the child with 127. A blocking run collects its streams in
 * temporary files, read once the child is reaped, while a started run keeps the child's pid for
 * polling or killing. Directory snapshots taken before and after a command can then be compared.
 */
#include "velko_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "support/sleep.h"
#include "support/velko_binary.h"

extern char** environ;

namespace velko::e2e {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// An unlinked temporary file that collects one stream of the child.
class Capture {
 public:
  Capture() {
    char name[] = "/tmp/velko-capture-XXXXXX";
    // O_CLOEXEC keeps this descriptor from leaking into velko; the child gets the file only
    // through the dup2 copies, which stay open across exec.
    fd_ = ::mkostemp(name, O_CLOEXEC);
    if (fd_ < 0) fail("mkostemp");
    ::unlink(name);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture() { ::close(fd_); }

  int fd() const { return fd_; }

  std::string bytes() const {
    std::string text;
    char buffer[65536];
    // The child's descriptor shares its file offset with this one, so after the run it stands at
    // the end of the output. pread takes its own position and starts from 0 regardless.
    for (off_t at = 0;;) {
      ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) fail("pread");
      if (n == 0) return text;
      text.append(buffer, static_cast<std::size_t>(n));
      at += n;
    }
  }

 private:
  int fd_ = -1;
};

// The test's environment, less any NO87= entry, which would make velko print its value. The
// entries are the environment's own: the list lasts as long as they do.
std::vector<char*> velko_environment() {
  std::vector<char*> envp;
  for (char** entry = environ; entry && *entry; ++entry) {
    // The comparison includes the equals sign, so NO87X=1 is kept. An entry shorter than five
    // characters is compared whole.
    if (std::string_view(*entry).substr(0, 5) != "NO87=") envp.push_back(*entry);
  }
  envp.push_back(nullptr);
  return envp;
}

// The program and its arguments as execve takes them, pointing into `words`.
std::vector<char*> argument_vector(std::vector<std::string>& words) {
  // `words` must outlive the result and must not grow or change afterwards, or the pointers
  // dangle.
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

std::string read_whole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

Finished run_velko(const std::string& directory, const std::vector<std::string>& arguments,
                   StandardOutput output, long file_size_limit) {
  Capture out, err;

  // Everything the child needs is made before the fork: between fork and exec it may only
  // make system calls.
  std::string program = test_support::kVelko;
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = argument_vector(words);
  std::vector<char*> envp = velko_environment();

  // Null here means captured: the child then writes to the temporary file, and the parent reads it
  // back.
  const char* standard_output = output == StandardOutput::null_device   ? "/dev/null"
                                : output == StandardOutput::full_device ? "/dev/full"
                                                                        : nullptr;
  rlimit limit{static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};

  pid_t pid = ::fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    int to = standard_output ? ::open(standard_output, O_WRONLY | O_CLOEXEC) : out.fd();
    // The first failing step stops the chain. _exit, unlike exit, leaves the test's own exit
    // handlers and buffered output, copied by the fork, untouched.
    if (in < 0 || to < 0 || ::dup2(in, STDIN_FILENO) < 0 || ::dup2(to, STDOUT_FILENO) < 0 ||
        ::dup2(err.fd(), STDERR_FILENO) < 0 || ::chdir(directory.c_str()) != 0) {
      ::_exit(127);
    }
    if (file_size_limit > 0) {
      // Writes past the limit then fail with EFBIG, as writes to a full disk fail with
      // ENOSPC, instead of killing the process with SIGXFSZ.
      ::signal(SIGXFSZ, SIG_IGN);
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }

  int wait_status;
  while (::waitpid(pid, &wait_status, 0) < 0) {
    if (errno != EINTR) fail("waitpid");
  }
  Finished finished;
  // An exit with 3 gives 3; a death by SIGKILL gives -9, so the two kinds cannot collide.
  finished.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -WTERMSIG(wait_status);
  if (!standard_output) finished.output = out.bytes();
  finished.errors = err.bytes();
  return finished;
}

StartedRun::StartedRun(const std::string& directory, const std::vector<std::string>& arguments,
                       const std::optional<std::string>& output,
                       const std::optional<std::string>& errors) {
  // As in run_velko, the child only makes system calls between fork and exec.
  std::string program = test_support::kVelko;
  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv = argument_vector(words);
  std::vector<char*> envp = velko_environment();
  std::string output_path = output.value_or("/dev/null");
  std::string errors_path = errors.value_or("/dev/null");
  rlimit no_core{0, 0};

  pid_ = ::fork();
  if (pid_ < 0) fail("fork");
  // The parent leaves here with the pid. Below is the child alone, which must end in execve or
  // _exit and never return into the test.
  if (pid_ != 0) return;
  ::setrlimit(RLIMIT_CORE, &no_core);
  int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  // Opened before the chdir, so a relative path is taken from the test's working directory, not
  // from `directory`.
  int to = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int err = ::open(errors_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (in < 0 || to < 0 || err < 0 || ::dup2(in, STDIN_FILENO) < 0 ||
      ::dup2(to, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
      ::chdir(directory.c_str()) != 0) {
    ::_exit(127);
  }
  ::execve(program.c_str(), argv.data(), envp.data());
  ::_exit(127);
}

int StartedRun::wait(int timeout_ms) {
  // Polls about every 10 ms: a timeout of 25 looks at 0, 10 and 20, then gives up. A timeout of 0
  // never looks.
  for (int waited = 0; waited < timeout_ms; waited += 10) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // Once reaped, the pid may be given to another process, so it is forgotten and a later kill
      // does nothing.
      pid_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    test_support::sleep_ms(10);
  }
  // Outside the range of exit statuses, 0 to 255, and of negated signals. The pid is kept, so the
  // run can still be waited for or killed.
  return 1000;
}

void StartedRun::kill() {
  // Passing -1 to the system call would signal every process the test may signal.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

ScratchDirectory::ScratchDirectory() {
  char name[] = "/tmp/vk-XXXXXX";
  if (::mkdtemp(name) == nullptr) fail("mkdtemp");
  path_ = name;
}

ScratchDirectory::~ScratchDirectory() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void ScratchDirectory::write(const std::string& name, const std::string& bytes) const {
  std::ofstream file(*this / name, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open also ends up here, since the stream stays in its failed state.
  if (!file.flush()) throw std::runtime_error("cannot write " + (*this / name));
}

std::optional<std::string> ScratchDirectory::read(const std::string& name) const {
  std::error_code error;
  // symlink_status does not follow links, so a link gives nothing even when it leads to a regular
  // file.
  if (!fs::is_regular_file(fs::symlink_status(*this / name, error))) return std::nullopt;
  return read_whole(*this / name);
}

std::map<std::string, std::string> ScratchDirectory::entries() const {
  std::map<std::string, std::string> found;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path_)) {
    std::string name = entry.path().lexically_relative(path_).string();
    // Asked first because is_directory follows links: a link to a directory would otherwise be
    // recorded as a directory.
    if (entry.is_symlink()) {
      found[name] = "symlink " + fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      found[name] = "directory";
    } else {
      found[name] = "file " + read_whole(entry.path());
    }
  }
  return found;
}

void expect_whole_splits(const std::map<std::string, std::string>& before,
                         const std::map<std::string, std::string>& after, const std::string& upper,
                         const std::string& lower, std::size_t splits) {
  std::vector<std::string> outputs;
  for (const auto& [name, entry] : after) {
    if (auto was = before.find(name); was != before.end()) {
      EXPECT_EQ(entry, was->second) << name << " was changed";
      continue;
    }
    if (entry.starts_with("symlink ")) continue;
    outputs.push_back(name);
    EXPECT_EQ(entry, "file " + (name.ends_with("U") ? upper : lower)) << name;
  }
  // A fatal check: it returns on a wrong count, which keeps outputs[i + 1] below within bounds.
  ASSERT_EQ(outputs.size(), 2 * splits);
  // The map yields names in sorted order, so names differing only in a final D or U come D first.
  // With two splits the pairs are 0 and 1, then 2 and 3.
  for (std::size_t i = 0; i < outputs.size(); i += 2) {
    EXPECT_TRUE(outputs[i].ends_with("D") && outputs[i + 1].ends_with("U"))
        << outputs[i] << ", " << outputs[i + 1];
  }
}

}  // namespace velko::e2e
