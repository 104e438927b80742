#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/folder_listing.h"
#include "platform/held_folder_posix.h"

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

// A name longer than the system takes at once is looked at through its folders.
bool IsExistingFolder(const std::string& name) {
  struct stat info;
  if (name.empty()) return false;
  if (::stat(name.c_str(), &info) != 0 &&
      (errno != ENAMETOOLONG || StatByParts(name, true, info) != 0)) {
    return false;
  }
  return S_ISDIR(info.st_mode);
}

bool IsSymbolicLink(const std::string& name) {
  struct stat info;
  if (::lstat(name.c_str(), &info) != 0 &&
      (errno != ENAMETOOLONG || StatByParts(name, false, info) != 0)) {
    return false;
  }
  return S_ISLNK(info.st_mode);
}

ErrorCode ListFolder(const Folder& folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  // Each entry is looked at through the folder's descriptor, in this very folder.
  int fd = ::openat(FolderAccess::Fd(folder), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  Directory dir(::fdopendir(fd));
  if (dir.get() == nullptr) {
    ErrorCode code = errno;
    ::close(fd);
    return code;
  }
  for (;;) {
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
    entry.is_users_own = info.st_uid == ::geteuid();
    // A link that leads nowhere stands for neither a file nor a folder.
    if (entry.is_link && ::fstatat(fd, item->d_name, &info, 0) != 0) info.st_mode = 0;
    entry.is_file = S_ISREG(info.st_mode);
    entry.is_folder = S_ISDIR(info.st_mode);
    if (entry.is_file) entry.identity = IdentityOf(info);
    if (entry.is_file && entry.is_link) {
      entry.link_target = CanonicalName("/proc/self/fd/" + std::to_string(fd) + "/" + entry.name);
    }
    entries.push_back(std::move(entry));
  }
  return 0;
}

ErrorCode FileIdentity(const std::string& name, std::string& identity) {
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) {
    if (errno != ENAMETOOLONG) return errno;
    if (ErrorCode code = StatByParts(name, true, info)) return code;
  }
  identity = IdentityOf(info);
  return 0;
}

ErrorCode FileIdentity(const FileAt& file, std::string& identity) {
  Folder folder = file.folder;
  std::string name = file.name;
  struct stat info;
  bool exists = false;
  if (ErrorCode code = FollowFinal(folder, name, file.follow_links, info, exists)) return code;
  if (!exists) return ENOENT;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return NotRegularFileError();
  identity = IdentityOf(info);
  return 0;
}

std::string JoinName(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace orva::platform
