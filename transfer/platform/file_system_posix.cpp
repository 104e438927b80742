#include "file_system.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// The file a name finally stands for: a symbolic link is followed so that replacing the file
// rewrites its target and keeps the link.
std::string ResolveLinks(const std::string& name) {
  char resolved[PATH_MAX];
  struct stat link_info;
  if (::lstat(name.c_str(), &link_info) == 0 && S_ISLNK(link_info.st_mode) &&
      ::realpath(name.c_str(), resolved) != nullptr) {
    return resolved;
  }
  return name;
}

std::string FolderOf(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

mode_t DefaultCreationMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

std::string ErrorText(ErrorCode code) { return std::strerror(code); }

ErrorCode DiskFullError() { return ENOSPC; }

bool IsExistingFile(const std::string& name) {
  struct stat info;
  return !name.empty() && ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

ErrorCode ReadWholeFile(const std::string& name, std::string& bytes) {
  Descriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return errno;
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (static_cast<unsigned long long>(info.st_size) > kMaxReadSize) return EFBIG;
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[1 << 16];
  for (;;) {
    ssize_t got = ::read(file.get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    // A file that grows while we read (a pipe, a device) is still held to the size limit.
    if (bytes.size() + static_cast<std::size_t>(got) > kMaxReadSize) return EFBIG;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return 0;
}

ErrorCode ReplaceFileWhole(const std::string& name, std::string_view bytes) {
  if (name.empty()) return ENOENT;
  const std::string target = ResolveLinks(name);

  mode_t mode = DefaultCreationMode();
  struct stat old_info;
  bool had_file = ::stat(target.c_str(), &old_info) == 0;
  if (had_file) {
    if (S_ISDIR(old_info.st_mode)) return EISDIR;
    if ((old_info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
    if (::access(target.c_str(), W_OK) != 0) return errno;
    mode = old_info.st_mode & 07777;
  } else if (errno != ENOENT) {
    return errno;
  }

  std::string base = target.substr(target.rfind('/') == std::string::npos ? 0 : target.rfind('/') + 1);
  std::string folder = FolderOf(target);
  std::string temp_pattern = (folder == "/" ? "" : folder) + "/." + base + ".XXXXXX";
  std::vector<char> temp_name(temp_pattern.begin(), temp_pattern.end());
  temp_name.push_back('\0');

  Descriptor temp(::mkstemp(temp_name.data()));
  if (temp.get() < 0) return errno;
  auto fail = [&](ErrorCode code) {
    ::unlink(temp_name.data());
    return code;
  };
  if (::fchmod(temp.get(), mode) != 0) return fail(errno);
  if (had_file && ::fchown(temp.get(), old_info.st_uid, old_info.st_gid) != 0) {
    // Only a privileged process can hand the file back to its owner; others keep their own.
  }
  if (ErrorCode code = WriteAll(temp.get(), bytes)) return fail(code);
  if (::fsync(temp.get()) != 0) return fail(errno);
  if (ErrorCode code = temp.Close()) return fail(code);
  if (::rename(temp_name.data(), target.c_str()) != 0) return fail(errno);

  // Make the rename itself durable; a folder that cannot be synced still holds the new file.
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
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
