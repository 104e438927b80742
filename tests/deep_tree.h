// Folder trees deeper than the system's limits allow by whole names (PATH_MAX) or by open
// folders at once (the open-file limit), made and removed part by part through held folders, as
// std::filesystem cannot. POSIX only.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace orva::test {

// Closes a descriptor on every path.
class HeldFd {
 public:
  explicit HeldFd(int fd = -1) : fd_(fd) {}
  HeldFd(const HeldFd&) = delete;
  HeldFd& operator=(const HeldFd&) = delete;
  HeldFd(HeldFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  HeldFd& operator=(HeldFd&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~HeldFd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// The folders `parts`, one inside the other below `root`, made where they are missing and held
// one at a time; the last one open, or -1 (errno says why).
inline HeldFd OpenChain(const std::filesystem::path& root, const std::vector<std::string>& parts,
                        bool make) {
  HeldFd current(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const std::string& part : parts) {
    if (current.get() < 0) break;
    if (make && ::mkdirat(current.get(), part.c_str(), 0755) != 0 && errno != EEXIST) {
      return HeldFd();
    }
    current = HeldFd(
        ::openat(current.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  return current;
}

// Writes `bytes` into `name` at the end of the chain `parts` below `root`; false on failure.
inline bool WriteInChain(const std::filesystem::path& root, const std::vector<std::string>& parts,
                         const std::string& name, const std::string& bytes) {
  const HeldFd folder = OpenChain(root, parts, true);
  if (folder.get() < 0) return false;
  const HeldFd file(
      ::openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  return file.get() >= 0 &&
         ::write(file.get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// The bytes of `name` at the end of the chain `parts` below `root`; "(none)" when it is missing.
inline std::string ReadInChain(const std::filesystem::path& root,
                               const std::vector<std::string>& parts, const std::string& name) {
  const HeldFd folder = OpenChain(root, parts, false);
  const HeldFd file(folder.get() < 0 ? -1
                                     : ::openat(folder.get(), name.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return "(none)";
  std::string bytes;
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(file.get(), buffer, sizeof buffer)) > 0) bytes.append(buffer, got);
  return bytes;
}

// The names of the entries of the open folder `fd` that are folders themselves.
inline std::vector<std::string> SubfoldersOf(int fd) {
  std::vector<std::string> names;
  const int listed = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
  if (dir == nullptr) {
    if (listed >= 0) ::close(listed);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat info;
    if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  return names;
}

// Cuts every chain of folders below `root` into short pieces moved up to `root` itself, so that
// std::filesystem, which works by whole names and holds a folder open per level, can remove the
// tree afterwards. Never follows a link.
inline void FlattenTree(const std::filesystem::path& root) {
  constexpr int kMostLevels = 8;
  const HeldFd top(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (top.get() < 0) return;
  int moved = 0;
  // Pieces still to look into: folders right below `root`.
  std::vector<std::string> pieces = SubfoldersOf(top.get());
  while (!pieces.empty()) {
    const std::string piece = pieces.back();
    pieces.pop_back();
    // Down to kMostLevels below the piece; what lies deeper is moved up as a piece of its own.
    struct Level {
      HeldFd fd;
      std::vector<std::string> left;
    };
    std::vector<Level> levels;
    HeldFd first(::openat(top.get(), piece.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
    if (first.get() < 0) continue;
    std::vector<std::string> below = SubfoldersOf(first.get());
    levels.push_back({std::move(first), std::move(below)});
    while (!levels.empty()) {
      Level& level = levels.back();
      if (level.left.empty()) {
        levels.pop_back();
        continue;
      }
      const std::string name = level.left.back();
      level.left.pop_back();
      if (static_cast<int>(levels.size()) == kMostLevels) {
        const std::string flat = ".flat-" + std::to_string(moved++);
        if (::renameat(level.fd.get(), name.c_str(), top.get(), flat.c_str()) == 0) {
          pieces.push_back(flat);
        }
        continue;
      }
      HeldFd next(::openat(level.fd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
      if (next.get() < 0) continue;
      std::vector<std::string> inside = SubfoldersOf(next.get());
      levels.push_back({std::move(next), std::move(inside)});
    }
  }
}

// Flattens its tree when it goes, so that the test's temporary folder can be removed whatever
// the test did.
class FlattenedAtEnd {
 public:
  explicit FlattenedAtEnd(std::filesystem::path root) : root_(std::move(root)) {}
  FlattenedAtEnd(const FlattenedAtEnd&) = delete;
  FlattenedAtEnd& operator=(const FlattenedAtEnd&) = delete;
  ~FlattenedAtEnd() { FlattenTree(root_); }

 private:
  std::filesystem::path root_;
};

}  // namespace orva::test
