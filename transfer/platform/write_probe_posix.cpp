#include "write_probe.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace orva::platform {
namespace {

// The file a name finally stands for, as the replacing write finds it: symbolic links are
// followed, also one whose target does not exist yet.
ErrorCode LinkTarget(const std::string& name, std::string& target) {
  target = name;
  for (int hops = 0;; ++hops) {
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    if (hops == 40) return ELOOP;
    std::vector<char> link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : PATH_MAX) +
                           1);
    ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
    if (length < 0) return errno;
    if (static_cast<std::size_t>(length) >= link.size()) return ENAMETOOLONG;
    std::string destination(link.data(), static_cast<std::size_t>(length));
    std::size_t slash = target.rfind('/');
    if (destination.empty() || destination[0] == '/' || slash == std::string::npos) {
      target = destination;
    } else {
      target = target.substr(0, slash + 1) + destination;
    }
  }
}

}  // namespace

ErrorCode ProbeReplaceFile(const std::string& name) {
  if (name.empty()) return ENOENT;
  std::string target;
  if (ErrorCode code = LinkTarget(name, target)) return code;

  struct stat info;
  if (::stat(target.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return EISDIR;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    if (::access(target.c_str(), W_OK) != 0) return errno;
  } else if (errno != ENOENT) {
    return errno;  // a file where a folder should be, a folder we may not look into
  }

  // The new content goes into a new file beside the old one, so the folder must take a file.
  std::size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return errno;
  return 0;
}

}  // namespace orva::platform
