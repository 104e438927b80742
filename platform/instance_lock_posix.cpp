#include "platform/instance_lock.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/error_details.h"

namespace orva::platform {
namespace {

int lock_fd = -1;  // held open (never closed) until the process ends

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); IsAbsolute(home)) return home;
  if (const struct passwd* entry = ::getpwuid(::getuid()); entry != nullptr) {
    if (IsAbsolute(entry->pw_dir)) return entry->pw_dir;
  }
  return {};
}

bool IsPrivateFolder(const std::string& folder) {
  struct stat info;
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::getuid() && (info.st_mode & 0777) == 0700;
}

ErrorCode MakeFolder(const std::string& folder) {
  return ::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST ? errno : 0;
}

ErrorCode MakeOwnFolder(const std::string& folder) {
  if (ErrorCode code = MakeFolder(folder)) return code;
  struct stat info;
  if (::lstat(folder.c_str(), &info) != 0) return errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  if (info.st_uid != ::getuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return kNotPrivateFolder;
  }
  return 0;
}

ErrorCode TakeLockFile(const std::string& file, bool& held_elsewhere) {
  held_elsewhere = false;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return errno;
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const ErrorCode error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) {
      held_elsewhere = true;
      return 0;
    }
    return error;
  }
  lock_fd = fd;
  return 0;
}

bool LockFileIsHeld() { return lock_fd >= 0; }

}  // namespace orva::platform
