#include "file_system.h"
#include "path_rules.h"
#include "replace_target_posix.h"
#include "stage_buffer.h"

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

constexpr ErrorCode kNotRegularFile = path_rules::kOwnErrorBit | 1;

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

// A folder others may write into but not rename in: protected_symlinks guards links there.
bool IsStickyWorldWritable(const struct stat& folder) {
  return S_ISDIR(folder.st_mode) && (folder.st_mode & S_ISVTX) != 0 &&
         (folder.st_mode & S_IWOTH) != 0;
}

// Creates a new, empty file beside `target`, open for reading too (the in-place fallback reads
// it back). Mode 0600: its content is the new content of a file that may be private.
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
    fd = ::open(temp_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// The mode a new file gets: 0666 under the umask. Read from /proc so the umask is not changed,
// even for a moment.
mode_t NewFileMode() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status) != nullptr) {
      found = std::sscanf(line, "Umask: %o", &mask) == 1;
    }
    std::fclose(status);
    if (found) return 0666 & ~static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return 0666 & ~mask;
}

// Refusals of a new file or of a rename by the folder, where writing in place may still work.
bool FolderRefused(ErrorCode code) { return code == EACCES || code == EPERM; }

// Writes `size` bytes that `read` hands out into the existing file `target` in place: the space
// is claimed first, so a full disk fails before any old byte changes.
template <typename Source>
ErrorCode WriteInPlace(const std::string& target, std::size_t size, Source&& read) {
  Descriptor file(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (file.get() < 0) return errno;
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return kNotRegularFile;
  if (size > 0) {
    int claimed = ::posix_fallocate(file.get(), 0, static_cast<off_t>(size));
    // Some file systems cannot claim space ahead; they are written as they are.
    if (claimed != 0 && claimed != EOPNOTSUPP && claimed != EINVAL) return claimed;
  }
  if (ErrorCode code = read(file.get())) return code;
  if (::ftruncate(file.get(), static_cast<off_t>(size)) != 0) return errno;
  if (::fsync(file.get()) != 0) return errno;
  return file.Close();
}

// Rewrites `target` in place with the content of the new file `source` (described by
// `source_info`, so a file put there meanwhile is not taken for it).
ErrorCode CopyInPlace(const std::string& source, const struct stat& source_info,
                      const std::string& target, std::size_t size, char* buffer) {
  Descriptor from(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (from.get() < 0) return errno;
  struct stat info;
  if (::fstat(from.get(), &info) != 0) return errno;
  if (info.st_dev != source_info.st_dev || info.st_ino != source_info.st_ino) return EACCES;
  return WriteInPlace(target, size, [&](int to) {
    for (;;) {
      ssize_t got = ::read(from.get(), buffer, kStageBufferSize);
      if (got < 0) {
        if (errno == EINTR) continue;
        return static_cast<ErrorCode>(errno);
      }
      if (got == 0) return ErrorCode{0};
      if (ErrorCode code = WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(got)))) {
        return code;
      }
    }
  });
}

}  // namespace

namespace {

// Replacing the file a link stands for rewrites the target and keeps the link. A link that
// another user planted in a sticky world-writable folder is not followed, as open() would not.
ErrorCode FinalTarget(const std::string& name, std::string& target) {
  target = name;
  for (int hops = 0;; ++hops) {
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    if (hops == 40) return ELOOP;
    struct stat folder;
    if (info.st_uid != ::geteuid() && ::stat(FolderOf(target).c_str(), &folder) == 0 &&
        IsStickyWorldWritable(folder) && info.st_uid != folder.st_uid) {
      return EACCES;
    }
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

std::string FolderOf(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

ErrorCode FindReplaceTarget(const std::string& name, ReplaceTarget& target) {
  if (name.empty()) return ENOENT;
  if (ErrorCode code = FinalTarget(name, target.path)) return code;
  struct stat& info = target.info;
  target.exists = ::stat(target.path.c_str(), &info) == 0;
  if (!target.exists) return errno == ENOENT ? 0 : errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  // A device or a pipe is never swapped for a plain file.
  if (!S_ISREG(info.st_mode)) return kNotRegularFile;
  if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return EACCES;
  if (::access(target.path.c_str(), W_OK) != 0) return errno;
  return 0;
}

std::string ErrorText(ErrorCode code) {
  if (code == kNotRegularFile) return "not a regular file";
  return std::strerror(code);
}

ErrorCode NotRegularFileError() { return kNotRegularFile; }

bool IsExistingFile(const std::string& name) {
  struct stat info;
  return !name.empty() && ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

ErrorCode ReadWholeFile(const std::string& name, TextBuffer& bytes, std::size_t max_size) {
  // Opened without blocking so that a pipe of that name cannot hang the caller; only a regular
  // file is read (a pipe or a device has no end we could wait for).
  Descriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return errno;
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return kNotRegularFile;
  int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  if (static_cast<unsigned long long>(info.st_size) > max_size) return EFBIG;
  // Read straight into the result: the size known now is filled first, then the buffer grows
  // in case the file grew meanwhile (or a special file reported no size).
  bytes = TextBuffer(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > max_size) return EFBIG;
      bytes.Grow(std::min(bytes.size() * 2 + 4096, max_size + 1));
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
  bytes.Shorten(filled);
  return 0;
}

struct StagedFile::State {
  ReplaceTarget target;
  // The new file beside the target; none when the content is held for an in-place write.
  std::string temp_name;
  int temp_fd = -1;
  StageBuffer staged;

  ~State() { Remove(); }

  void Remove() {
    if (temp_fd >= 0) ::close(temp_fd);
    temp_fd = -1;
    if (!temp_name.empty()) ::unlink(temp_name.c_str());
    temp_name.clear();
  }

  auto TempWriter() {
    return [this](std::string_view bytes) { return WriteAll(temp_fd, bytes); };
  }

  ErrorCode Fail(ErrorCode code) {
    staged.SetFailure(code);
    Remove();
    return code;
  }
};

StagedFile::StagedFile() = default;
StagedFile::StagedFile(StagedFile&& other) noexcept = default;
StagedFile& StagedFile::operator=(StagedFile&& other) noexcept = default;
StagedFile::~StagedFile() = default;

ErrorCode StagedFile::Open(const std::string& name) {
  state_.reset();
  auto state = std::make_unique<State>();
  if (ErrorCode code = FindReplaceTarget(name, state->target)) return code;
  const std::string& target = state->target.path;

  if (ErrorCode code = CreateTempBeside(target, state->temp_name, state->temp_fd)) {
    state->temp_name.clear();
    // The file itself may be written (checked above): it is written in place at Commit.
    if (!state->target.exists || !FolderRefused(code)) return code;
    state->staged.HoldForInPlace();
  }
  state_ = std::move(state);
  return 0;
}

ErrorCode StagedFile::Write(const char* data, std::size_t size) {
  if (!state_) return EBADF;
  State& state = *state_;
  if (ErrorCode code = state.staged.Write(data, size, state.TempWriter())) return state.Fail(code);
  return 0;
}

ErrorCode StagedFile::Finish() {
  if (!state_) return EBADF;
  State& state = *state_;
  if (ErrorCode code = state.staged.Flush(state.TempWriter())) return state.Fail(code);
  if (!state.staged.InPlace() && ::fsync(state.temp_fd) != 0) return state.Fail(errno);
  return 0;
}

ErrorCode StagedFile::Commit() {
  if (ErrorCode code = Finish()) return code;
  std::unique_ptr<State> spent = std::move(state_);
  State& state = *spent;
  const std::string& target = state.target.path;
  const bool had_file = state.target.exists;
  const struct stat& old_info = state.target.info;
  if (state.staged.InPlace()) {
    const std::string& held = state.staged.Held();
    return WriteInPlace(target, held.size(), [&](int fd) { return WriteAll(fd, held); });
  }
  const int fd = state.temp_fd;
  if (had_file) {
    // Owner first: a change of owner clears the set-id bits that the mode then puts back. Only a
    // privileged process can hand the file back to another owner; others keep their own.
    if (::fchown(fd, old_info.st_uid, old_info.st_gid) != 0) {
      (void)::fchown(fd, static_cast<uid_t>(-1), old_info.st_gid);
    }
  }
  // Widened only now that the content is complete.
  const mode_t mode = had_file ? old_info.st_mode & 07777 : NewFileMode();
  if (::fchmod(fd, mode) != 0) return state.Fail(errno);
  struct stat temp_info;
  if (::fstat(fd, &temp_info) != 0) return state.Fail(errno);
  // Closed before the move, so that the file is complete under its new name; the close's own
  // error can carry a late write failure.
  state.temp_fd = -1;
  if (::close(fd) != 0) return state.Fail(errno);
  if (::rename(state.temp_name.c_str(), target.c_str()) != 0) {
    const ErrorCode code = errno;
    if (!had_file || !FolderRefused(code)) return state.Fail(code);
    // The folder keeps the old file's name for its owner (a sticky folder): the file is
    // rewritten in place from the new file, which then goes.
    const ErrorCode in_place = CopyInPlace(state.temp_name, temp_info, target, state.staged.Size(),
                                           state.staged.Scratch());
    state.Remove();
    return in_place;
  }
  state.temp_name.clear();  // it is the target now
  // Make the rename itself durable; a folder that cannot be synced still holds the new file.
  Descriptor dir(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return 0;
}

void StagedFile::Discard() { state_.reset(); }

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

std::string FullFileName(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  const std::string folder = CurrentDirectory();
  if (folder.empty()) return {};
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace orva::platform
