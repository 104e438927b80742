#include "file_system.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace orva::platform {
namespace {

// Closes a descriptor on every path.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now and reports the close's own error, which can carry a late write failure.
  ErrorCode Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

ErrorCode WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return ENOSPC;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// The file a name finally stands for: symbolic links are followed, also one whose target does
// not exist yet, so that replacing the file rewrites the target and keeps the link.
ErrorCode ResolveLinks(const std::string& name, std::string& target) {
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

std::string FolderOf(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

// Creates a new, empty file beside `target` with mode 0666 under the umask (and the folder's
// default ACL), so a file that did not exist gets the permissions any new file would get.
ErrorCode CreateTempBeside(const std::string& target, std::string& temp_name, int& fd) {
  std::size_t slash = target.rfind('/');
  std::string prefix = target.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".";
  // A long base name is shortened so the temporary name still fits the name limit.
  prefix += target.substr(slash == std::string::npos ? 0 : slash + 1, 200);
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(random()));
    temp_name = prefix + suffix;
    fd = ::open(temp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

std::string ErrorText(ErrorCode code) { return std::strerror(code); }

ErrorCode DiskFullError() { return ENOSPC; }

bool IsExistingFile(const std::string& name) {
  struct stat info;
  return !name.empty() && ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

ErrorCode ReadWholeFile(const std::string& name, std::string& bytes, std::size_t max_size) {
  // Opened without blocking so that a pipe of that name cannot hang the caller; only a regular
  // file is read (a pipe or a device has no end we could wait for).
  Descriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return errno;
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return EINVAL;
  int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  if (static_cast<unsigned long long>(info.st_size) > max_size) return EFBIG;
  // Read straight into the result: the size known now is filled first, then the buffer grows
  // in case the file grew meanwhile (or a special file reported no size).
  std::size_t capacity = static_cast<std::size_t>(info.st_size) + 1;
  bytes.assign(capacity, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > max_size) return EFBIG;
      bytes.resize(std::min(bytes.size() * 2 + 4096, max_size + 1));
    }
    ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
    if (filled > max_size) return EFBIG;
  }
  bytes.resize(filled);
  return 0;
}

ErrorCode ReplaceFileWhole(const std::string& name, std::string_view bytes) {
  if (name.empty()) return ENOENT;
  std::string target;
  if (ErrorCode code = ResolveLinks(name, target)) return code;

  struct stat old_info;
  const bool had_file = ::stat(target.c_str(), &old_info) == 0;
  if (had_file) {
    if (S_ISDIR(old_info.st_mode)) return EISDIR;
    // A device or a pipe is never swapped for a plain file.
    if (!S_ISREG(old_info.st_mode)) return EINVAL;
    if ((old_info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    if (::access(target.c_str(), W_OK) != 0) return errno;
  } else if (errno != ENOENT) {
    return errno;
  }

  std::string temp_name;
  int temp_fd = -1;
  if (ErrorCode code = CreateTempBeside(target, temp_name, temp_fd)) return code;
  Descriptor temp(temp_fd);
  auto fail = [&](ErrorCode code) {
    ::unlink(temp_name.c_str());
    return code;
  };
  if (had_file) {
    // Owner first: a change of owner clears the set-id bits that the mode then puts back. Only a
    // privileged process can hand the file back to another owner; others keep their own.
    if (::fchown(temp.get(), old_info.st_uid, old_info.st_gid) != 0) {
      (void)::fchown(temp.get(), static_cast<uid_t>(-1), old_info.st_gid);
    }
    if (::fchmod(temp.get(), old_info.st_mode & 07777) != 0) return fail(errno);
  }
  if (ErrorCode code = WriteAll(temp.get(), bytes)) return fail(code);
  if (::fsync(temp.get()) != 0) return fail(errno);
  if (ErrorCode code = temp.Close()) return fail(code);
  if (::rename(temp_name.c_str(), target.c_str()) != 0) return fail(errno);

  // Make the rename itself durable; a folder that cannot be synced still holds the new file.
  Descriptor dir(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return 0;
}

std::string ExecutableFileName() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return {};
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

ErrorCode SetCurrentDirectory(const std::string& folder) {
  return ::chdir(folder.c_str()) == 0 ? 0 : errno;
}

}  // namespace orva::platform
