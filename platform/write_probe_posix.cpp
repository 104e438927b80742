#include "platform/write_probe.h"

#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/error_details.h"
#include "platform/replace_target_posix.h"

namespace orva::platform {

ErrorCode ProbeReplaceFile(const std::string& name) {
  FileAt file;
  if (ErrorCode code = OpenFileAt(name, file)) return code;
  return ProbeReplaceFile(file);
}

ErrorCode ProbeReplaceFile(const FileAt& file) {
  ReplaceTarget target;
  if (ErrorCode code = FindReplaceTarget(file, target)) return code;
  const int folder = FolderAccess::Fd(target.folder);

  // The new content goes into a new file in the target's folder, so the folder must take one.
  if (::faccessat(folder, ".", W_OK | X_OK, 0) != 0) {
    const ErrorCode refused = errno;
    return FolderRefusedError(target.folder.Name(), "takes no new file", refused,
                              std::strerror(refused));
  }
  // The name the new file is moved from must fit, as the target's own name did.
  struct statfs system;
  if (target.exists && ::fstatfs(folder, &system) == 0 && system.f_namelen > 0 &&
      TemporaryName(target.name, 0).size() > static_cast<std::size_t>(system.f_namelen)) {
    return ENAMETOOLONG;
  }
  return 0;
}

}  // namespace orva::platform
