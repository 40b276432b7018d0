#pragma once

#include <string>

namespace velko::test_support {

// A tmpfs of `size` (as mount's size= option takes it: "64k") mounted on the directory `path`,
// made if it is not there, for as long as the object lives. Mounting needs root: without it
// the disk is not mounted, and a test that needs one says so and is skipped.
class SmallDisk {
 public:
  SmallDisk(const std::string& path, const std::string& size);
  ~SmallDisk();
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  bool mounted_ = false;
};

}  // namespace velko::test_support
