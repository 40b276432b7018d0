#include "support/small_disk.h"

#include <filesystem>

#include "support/shell.h"

namespace velko::test_support {

SmallDisk::SmallDisk(const std::string& path, const std::string& size) : path_(path) {
  std::error_code ignored;  // a directory that cannot be made cannot be mounted on either
  std::filesystem::create_directories(path_, ignored);
  mounted_ = run_command("mount -t tmpfs -o size=" + size + " tmpfs " + shell_quoted(path_) +
                         " 2>/dev/null && echo ok") == "ok\n";
}

SmallDisk::~SmallDisk() {
  // Lazily: a shell of the test's may still stand in the directory.
  if (mounted_) run_command("umount -l " + shell_quoted(path_));
}

}  // namespace velko::test_support
