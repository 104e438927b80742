#include "platform/leftovers_posix.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/held_folder_posix.h"
#include "platform/replace_target_posix.h"

namespace orva::platform {
namespace {

// A plain file with one name that belongs to the user: the only thing a leftover may be.
bool MayBeLeftover(const struct stat& info) {
  return S_ISREG(info.st_mode) && info.st_nlink == 1 && info.st_uid == ::geteuid();
}

// Removes the leftover `entry` of `folder_fd` when it is one.
void RemoveLeftover(int folder_fd, const std::string& entry) {
  // Looked at before it is opened, so that nothing but a plain file is ever opened.
  struct stat seen;
  if (::fstatat(folder_fd, entry.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 ||
      !MayBeLeftover(seen)) {
    return;
  }
  Descriptor file(::openat(folder_fd, entry.c_str(),
                           O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  struct stat info;
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !MayBeLeftover(info) ||
      info.st_dev != seen.st_dev || info.st_ino != seen.st_ino) {
    return;
  }
  // A write still running holds its new file locked until it has moved it into place. A shared
  // lock is refused by that one as well, and works on a file open for reading everywhere (NFS
  // takes no exclusive lock on such a file).
  if (::flock(file.get(), LOCK_SH | LOCK_NB) != 0) return;
  // The name must still be that very file. Only a user who may remove names in this folder could
  // swap it in between, and then only in a folder that is not sticky, where that user could
  // remove the name anyway.
  struct stat there;
  if (::fstatat(folder_fd, entry.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
      there.st_dev != info.st_dev || there.st_ino != info.st_ino) {
    return;
  }
  ::unlinkat(folder_fd, entry.c_str(), 0);
}

}  // namespace

void RemoveLeftovers(const Folder& folder, const std::string& name) {
  const int folder_fd = FolderAccess::Fd(folder);
  for (unsigned number = 0; number < kNewFileNames; ++number) {
    RemoveLeftover(folder_fd, TemporaryName(name, number));
  }
}

void HoldNewFile(int fd) {
  // Where the file system keeps no locks, the file is simply not marked.
  (void)::flock(fd, LOCK_EX | LOCK_NB);
}

ErrorCode LinkUnderFirstFreeName(int folder_fd, const std::string& name, int fd,
                                 std::string& temp_name) {
  const std::string open_file = "/proc/self/fd/" + std::to_string(fd);
  for (unsigned number = 0; number < kNewFileNames; ++number) {
    const std::string temporary = TemporaryName(name, number);
    if (::linkat(AT_FDCWD, open_file.c_str(), folder_fd, temporary.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
      temp_name = temporary;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

void MoveToFirstFreeName(int folder_fd, const std::string& name, std::string& temp_name) {
  bool by_link = false;  // for a file system that moves nothing without replacing
  for (unsigned number = 0; number < kNewFileNames; ++number) {
    const std::string temporary = TemporaryName(name, number);
    if (!by_link && ::renameat2(folder_fd, temp_name.c_str(), folder_fd, temporary.c_str(),
                                RENAME_NOREPLACE) == 0) {
      temp_name = temporary;
      return;
    }
    if (!by_link && errno == EINVAL) by_link = true;
    if (by_link && ::linkat(folder_fd, temp_name.c_str(), folder_fd, temporary.c_str(), 0) == 0) {
      // Under both names for a moment; whichever is left is the one a failure removes.
      if (::unlinkat(folder_fd, temp_name.c_str(), 0) == 0) {
        temp_name = temporary;
      } else {
        ::unlinkat(folder_fd, temporary.c_str(), 0);
      }
      return;
    }
    if (errno != EEXIST) return;
  }
}

}  // namespace orva::platform
