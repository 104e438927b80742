#include "write_probe.h"

#include <unistd.h>

#include <cerrno>

#include "replace_target_posix.h"

namespace orva::platform {

ErrorCode ProbeReplaceFile(const std::string& name) {
  ReplaceTarget target;
  if (ErrorCode code = FindReplaceTarget(name, target)) return code;

  // The new content goes into a new file beside the old one, so the folder must take a file.
  if (::access(FolderOf(target.path).c_str(), W_OK | X_OK) == 0) return 0;
  const ErrorCode refused = errno;
  // A file that may be written (checked above) is then rewritten in place.
  return target.exists && (refused == EACCES || refused == EPERM) ? 0 : refused;
}

}  // namespace orva::platform
