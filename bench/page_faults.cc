// velko_page_faults: the page faults a command's process takes from its start to its end,
// minor and major together, with its standard output and error thrown away. A fault is a
// page of code, data or stack touched for the first time, each a trip through the kernel:
// at the few milliseconds a run takes, a few more of them show in its time.
//
// Usage: velko_page_faults PROGRAM [ARG...]   (prints one number; exits 1 when it cannot run)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>

extern char** environ;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: velko_page_faults PROGRAM [ARG...]\n");
    return 1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  if (posix_spawn(&child, argv[1], &actions, nullptr, argv + 1, environ) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  int status = 0;
  rusage usage{};
  if (wait4(child, &status, 0, &usage) != child) {
    std::perror("wait4");
    return 1;
  }
  std::printf("%ld\n", usage.ru_minflt + usage.ru_majflt);
  return 0;
}
