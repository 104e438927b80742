// A real full disk for tests: a small memory file system, mounted for one test (root only).
// POSIX only.
#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace orva::test {

class SmallDisk {
 public:
  explicit SmallDisk(const char* size) : mount_point_(dir_.path() / "small") {
    std::filesystem::create_directory(mount_point_);
    const std::string options = std::string("size=") + size;
    mounted_ =
        RunningAsRoot() && ::mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!mounted_) why_ = RunningAsRoot() ? std::strerror(errno) : "mounting needs root";
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;
  ~SmallDisk() {
    if (mounted_) ::umount2(mount_point_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  const std::filesystem::path& path() const { return mount_point_; }

 private:
  TempDir dir_;
  std::filesystem::path mount_point_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace orva::test
