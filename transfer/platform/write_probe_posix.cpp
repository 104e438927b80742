#include "write_probe.h"

#include <unistd.h>

#include <cerrno>

#include "replace_target_posix.h"

namespace orva::platform {

ErrorCode ProbeReplaceFile(const std::string& name) {
  ReplaceTarget target;
  if (ErrorCode code = FindReplaceTarget(name, target)) return code;

  // The new content goes into a new file beside the old one, so the folder must take a file.
  const std::string& path = target.path;
  std::size_t slash = path.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  if (::access(folder.c_str(), W_OK | X_OK) == 0) return 0;
  const ErrorCode refused = errno;
  // A file that may be written (checked above) is then rewritten in place.
  return target.exists && (refused == EACCES || refused == EPERM) ? 0 : refused;
}

}  // namespace orva::platform
