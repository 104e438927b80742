/*
 * Reads folders and identifies files with POSIX calls for the walk in ListProjectFiles. The walk
 * lists a folder with ListFolder, builds each entry's name with JoinName, and compares
 * FileIdentity texts to notice one file under two names. Failures come back as errno values, and 0
 * means success.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "project_files.h"

namespace orva::platform {
namespace {

// Closes a directory stream on every path.
class Directory {
 public:
  explicit Directory(DIR* dir) : dir_(dir) {}
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;
  ~Directory() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

}  // namespace

bool IsExistingFolder(const std::string& name) {
  struct stat info;
  return !name.empty() && ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

ErrorCode ListFolder(const std::string& folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  // Each entry is looked at through the folder's descriptor, in this very folder.
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  // On success the stream owns fd, and closedir in the destructor closes it; only the failure
  // branch below has to close fd itself.
  Directory dir(::fdopendir(fd));
  if (dir.get() == nullptr) {
    // Saved first, since close may overwrite errno.
    ErrorCode code = errno;
    ::close(fd);
    return code;
  }
  for (;;) {
    // readdir returns null both at the end and on an error. Only errno tells them apart, and the
    // fstatat calls of the previous round may have left it set.
    errno = 0;
    const dirent* item = ::readdir(dir.get());
    if (item == nullptr) {
      if (errno != 0) return errno;
      break;
    }
    if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0) continue;
    FolderEntry entry;
    entry.name = item->d_name;
    struct stat info;
    if (::fstatat(fd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone since
    entry.is_link = S_ISLNK(info.st_mode);
    // A link that leads nowhere stands for neither a file nor a folder.
    if (entry.is_link && ::fstatat(fd, item->d_name, &info, 0) != 0) info.st_mode = 0;
    entry.is_file = S_ISREG(info.st_mode);
    entry.is_folder = S_ISDIR(info.st_mode);
    entries.push_back(std::move(entry));
  }
  return 0;
}

ErrorCode FileIdentity(const std::string& name, std::string& identity) {
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) return errno;
  // Inode numbers are unique only within a device, so both go in: device 5, inode 12 gives "5:12".
  identity = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  return 0;
}

std::string JoinName(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace orva::platform
