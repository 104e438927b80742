#include "platform/replace_target_posix.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/error_details.h"

namespace orva::platform {

std::string TemporaryName(const std::string& name, unsigned random) {
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%08x.tmp", random);
  // A long name is shortened so the temporary name still fits the name limit. Built by appends:
  // GCC 12 warns falsely (-Wrestrict) on "." + std::string&& at -O2.
  std::string temporary(1, '.');
  temporary.append(name, 0, 200);
  temporary += suffix;
  return temporary;
}

ErrorCode FindReplaceTarget(const FileAt& file, ReplaceTarget& target) {
  target.folder = file.folder;
  target.name = file.name;
  struct stat& info = target.info;
  if (ErrorCode code =
          FollowFinal(target.folder, target.name, file.follow_links, info, target.exists)) {
    return code;
  }
  const int folder_fd = FolderAccess::Fd(target.folder);
  if (::fstat(folder_fd, &target.folder_info) != 0) return errno;
  if (!target.exists) return 0;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  // A device or a pipe is never swapped for a plain file.
  if (!S_ISREG(info.st_mode)) return kNotRegularFile;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  if (::faccessat(folder_fd, target.name.c_str(), W_OK, 0) != 0) return errno;
  // In a sticky folder another user's file is not the user's to replace: where others may write
  // too, its owner could change it again after we wrote it (the kernel's protected_regular rule,
  // which binds root as well), and elsewhere the move over it would be refused.
  const struct stat& folder = target.folder_info;
  const uid_t user = ::geteuid();
  if ((folder.st_mode & S_ISVTX) != 0 && info.st_uid != user &&
      ((IsStickyWorldWritable(folder) && info.st_uid != folder.st_uid) ||
       (user != 0 && folder.st_uid != user))) {
    return OtherUsersFileError(info.st_uid);
  }
  // An immutable or append-only file cannot be replaced, nor can any file of an append-only or
  // immutable folder: refused before a new file is made that could not be moved or removed again.
  target.old_file = Descriptor(::openat(folder_fd, target.name.c_str(),
                                        O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if ((InodeFlags(target.old_file.get()) & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0) return EPERM;
  Descriptor readable(::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if ((InodeFlags(readable.get()) & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0) {
    return FolderRefusedError(target.folder.Name(), "lets none of its files be replaced", EPERM,
                              std::strerror(EPERM));
  }
  return 0;
}

}  // namespace orva::platform
