#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/process_names.h"
#include "platform/staged_file.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "platform/error_details.h"
#include "platform/held_folder_posix.h"
#include "platform/leftovers_posix.h"
#include "platform/replace_target_posix.h"
#include "platform/stage_buffer.h"

namespace orva::platform {
namespace {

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

// Asks for large pages under a buffer of many MiB that is about to be filled: the read then
// takes a few dozen page faults instead of one per 4 KiB, which cost a 20 MiB file about as much
// time as copying its bytes. Only whole large pages inside the buffer are affected, so it stays
// as resident as it is large; where the system does not do this, nothing changes.
void AdviseLargePages(char* data, std::size_t size) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
  if (size < 2 * kLargePage) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kLargePage - 1) & ~(kLargePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kLargePage - 1);
  if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

// Opens a file of a held folder for reading without waiting on a pipe; only a regular file is
// read (a pipe or a device has no end we could wait for).
ErrorCode ReadOpenFile(int fd, TextBuffer& bytes, std::size_t max_size) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return kNotRegularFile;
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return errno;
  if (static_cast<unsigned long long>(info.st_size) > max_size) return EFBIG;
  // Read straight into the result: the size known now is filled first, then the buffer grows
  // in case the file grew meanwhile (or a special file reported no size).
  bytes = TextBuffer(static_cast<std::size_t>(info.st_size) + 1);
  AdviseLargePages(bytes.data(), bytes.size());
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > max_size) return EFBIG;
      bytes.Grow(std::min(bytes.size() * 2 + 4096, max_size + 1));
    }
    ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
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

// Opens the file `file` stands for, for reading; `folder_info` is then its folder's.
ErrorCode OpenForReading(const FileAt& file, Descriptor& opened, struct stat& folder_info) {
  Folder folder = file.folder;
  std::string name = file.name;
  struct stat info;
  bool exists = false;
  if (ErrorCode code = FollowFinal(folder, name, file.follow_links, info, exists)) return code;
  if (!exists) return ENOENT;
  const int folder_fd = FolderAccess::Fd(folder);
  if (::fstat(folder_fd, &folder_info) != 0) return errno;
  opened = Descriptor(
      ::openat(folder_fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
  if (opened.get() < 0) return errno == ELOOP ? kChangedSinceFound : errno;
  return 0;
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

// Refusals of a new file by its folder: no write permission, a read-only or immutable folder.
bool FolderRefused(ErrorCode code) { return code == EACCES || code == EPERM || code == EROFS; }

ErrorCode RefusedByFolder(const Folder& folder, ErrorCode code) {
  return FolderRefusedError(folder.Name(), "takes no new file", code, std::strerror(code));
}

// A name under which an open file that has none can be linked into a folder.
std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Copies the extended attributes that any user may set on their own files ("user.*") from the
// old file to the new one. What cannot be copied (a file system without them) is left out: the
// content is what must not be lost.
void CopyUserAttributes(int from, int to) {
  if (from < 0) return;
  ssize_t size = ::flistxattr(from, nullptr, 0);
  if (size <= 0) return;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::flistxattr(from, names.data(), names.size());
  if (size <= 0) return;
  std::vector<char> value;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    if (std::strncmp(name, "user.", 5) != 0) continue;
    ssize_t length = ::fgetxattr(from, name, nullptr, 0);
    if (length < 0) continue;
    value.resize(static_cast<std::size_t>(length));
    length = ::fgetxattr(from, name, value.data(), value.size());
    if (length < 0) continue;
    if (::fsetxattr(to, name, value.data(), static_cast<std::size_t>(length), 0) != 0) return;
  }
}

}  // namespace

namespace {

// The user's name, or "uid N" when there is none.
std::string UserName(unsigned long long owner) {
  std::string who = "uid " + std::to_string(owner);
  std::vector<char> buffer(16384);
  passwd entry;
  passwd* found = nullptr;
  if (::getpwuid_r(static_cast<uid_t>(owner), &entry, buffer.data(), buffer.size(), &found) == 0 &&
      found != nullptr && found->pw_name != nullptr && found->pw_name[0] != '\0') {
    who = found->pw_name;
  }
  return who;
}

}  // namespace

ErrorCode OtherUsersFileError(unsigned long long owner) {
  return DetailedError(
      0, "another user's file (" + UserName(owner) + ") in a folder others may write to",
      kOtherUsersFile);
}

ErrorCode OtherUsersLinkError(unsigned long long owner) {
  return DetailedError(0, "another user's link (" + UserName(owner) + ")", kOtherUsersLink);
}

bool IsNameTaken(ErrorCode code) { return code == EEXIST || code == kCreatedMeanwhile; }

std::string ErrorText(ErrorCode code) {
  if (code == kNotRegularFile) return "not a regular file";
  if (code == kChangedSinceFound) return "moved or replaced since it was found";
  if (code == kOtherUsersFileThere) return "a file of another user is there";
  if (code == kOtherUsersFile) return "another user's file in a folder others may write to";
  if (code == kNotPrivateFolder) return "it belongs to another user or others may write into it";
  if (code == kLinkLeadsOut) return "a link that leads out of the folder named";
  if (code == kOtherUsersLink) return "another user's link";
  if (code == kCreatedMeanwhile) {
    return "created by another program meanwhile, left as that program wrote it";
  }
  std::string text;
  ErrorCode system = 0;
  if (FindDetail(code, text, system)) return text;
  return std::strerror(code);
}

ErrorCode NotRegularFileError() { return kNotRegularFile; }

ErrorCode FileTooLargeError() { return EFBIG; }

bool IsExistingFile(const std::string& name) {
  struct stat info;
  if (name.empty()) return false;
  if (::stat(name.c_str(), &info) != 0 &&
      (errno != ENAMETOOLONG || StatByParts(name, true, info) != 0)) {
    return false;
  }
  return !S_ISDIR(info.st_mode);
}

bool IsExistingFile(const FileAt& file) {
  Folder folder = file.folder;
  std::string name = file.name;
  struct stat info;
  bool exists = false;
  return FollowFinal(folder, name, file.follow_links, info, exists) == 0 && exists &&
         !S_ISDIR(info.st_mode);
}

ErrorCode ReadWholeFile(const std::string& name, TextBuffer& bytes, std::size_t max_size) {
  // Opened without blocking so that a pipe of that name cannot hang the caller.
  Descriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) {
    if (errno != ENAMETOOLONG) return errno;
    // Longer than the system takes at once: through its folders.
    FileAt at;
    if (ErrorCode code = OpenFileAt(name, at)) return code;
    return ReadWholeFile(at, bytes, max_size);
  }
  return ReadOpenFile(file.get(), bytes, max_size);
}

ErrorCode ReadWholeFile(const FileAt& file, TextBuffer& bytes, std::size_t max_size) {
  Descriptor opened;
  struct stat folder;
  if (ErrorCode code = OpenForReading(file, opened, folder)) return code;
  return ReadOpenFile(opened.get(), bytes, max_size);
}

ErrorCode ReadOwnWholeFile(const std::string& name, std::string& bytes, std::size_t max_size) {
  FileAt file;
  if (ErrorCode code = OpenFileAt(name, file)) return code;
  Descriptor opened;
  struct stat folder;
  if (ErrorCode code = OpenForReading(file, opened, folder)) return code;
  struct stat info;
  if (::fstat(opened.get(), &info) != 0) return errno;
  if (IsStickyWorldWritable(folder) && info.st_uid != ::geteuid() && info.st_uid != folder.st_uid) {
    return OtherUsersFileError(info.st_uid);
  }
  TextBuffer read;
  if (ErrorCode code = ReadOpenFile(opened.get(), read, max_size)) return code;
  bytes.assign(read.view());
  return 0;
}

namespace {

// Makes a new file in `folder` for the name `name`: unnamed where the file system can (`unnamed`
// then true), so that nothing is left behind by a process that dies before it is given its name,
// and under a temporary name beside `name` otherwise (`temp_name`).
ErrorCode CreateNewFile(const Folder& folder, const std::string& name, Descriptor& fd,
                        bool& unnamed, std::string& temp_name) {
  const int folder_fd = FolderAccess::Fd(folder);
#ifdef O_TMPFILE
  fd = Descriptor(::openat(folder_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (fd.get() >= 0) {
    // It is linked in through /proc; without /proc it is made with a name instead.
    struct stat made;
    struct stat seen;
    if (::fstat(fd.get(), &made) == 0 && ::stat(ProcName(fd.get()).c_str(), &seen) == 0 &&
        made.st_ino == seen.st_ino && made.st_dev == seen.st_dev) {
      unnamed = true;
      return 0;
    }
    fd = Descriptor();
  } else if (FolderRefused(errno)) {
    return RefusedByFolder(folder, errno);
  } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL && errno != ENOENT) {
    return errno;
  }
#endif
  // A named new file could not be moved away from an append-only folder again.
  Descriptor readable(::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if ((InodeFlags(readable.get()) & FS_APPEND_FL) != 0) {
    return FolderRefusedError(folder.Name(), "lets none of its files be replaced", EPERM,
                              std::strerror(EPERM));
  }
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = TemporaryName(name, static_cast<unsigned>(random()));
    fd = Descriptor(::openat(folder_fd, temporary.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (fd.get() >= 0) {
      temp_name = temporary;
      return 0;
    }
    if (errno != EEXIST) return FolderRefused(errno) ? RefusedByFolder(folder, errno) : errno;
  }
  return EEXIST;
}

// Gives the unnamed new file `fd` a temporary name of its own in `folder_fd` beside `name`.
ErrorCode LinkUnderTemporaryName(int folder_fd, const std::string& name, int fd,
                                 std::string& temp_name) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temporary = TemporaryName(name, static_cast<unsigned>(random()));
    if (::linkat(AT_FDCWD, ProcName(fd).c_str(), folder_fd, temporary.c_str(), AT_SYMLINK_FOLLOW) ==
        0) {
      temp_name = temporary;
      return 0;
    }
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Moves `from` to `to` in `folder_fd` only where nothing stands at `to` (EEXIST otherwise).
ErrorCode MoveToFreeName(int folder_fd, const std::string& from, const std::string& to) {
  if (::renameat2(folder_fd, from.c_str(), folder_fd, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace move: a second name, which is never made over another,
  // then the temporary one goes.
  if (::linkat(folder_fd, from.c_str(), folder_fd, to.c_str(), 0) != 0) return errno;
  ::unlinkat(folder_fd, from.c_str(), 0);
  return 0;
}

}  // namespace

struct StagedFile::State {
  // The file replaced, as Open found it. For a kept copy (MakeCopy), the file copied: the copy is
  // made beside it and takes its owner, attributes and mode as a replacement takes the old file's,
  // but is given a name of its own (Place), never this one.
  ReplaceTarget target;
  // The new file. Unnamed (O_TMPFILE) until Commit where the file system allows; otherwise under
  // `temp_name` beside the target, which every failure removes again.
  Descriptor temp;
  // A second descriptor of the new file, which keeps it marked as held (HoldNewFile) past the
  // close of `temp` before the move, until it is in place.
  Descriptor held;
  bool unnamed = false;
  std::string temp_name;
  StageBuffer staged;
  // The new file has its owner, attributes and mode, and everything written is on disk.
  bool finished = false;

  ~State() { Remove(); }

  int FolderFd() const { return FolderAccess::Fd(target.folder); }

  void Remove() {
    temp = Descriptor();
    if (!temp_name.empty()) ::unlinkat(FolderFd(), temp_name.c_str(), 0);
    temp_name.clear();
  }

  // Bytes written to the new file, and how many of them the disk has been asked to take.
  std::uint64_t written = 0;
  std::uint64_t sent = 0;

  auto TempWriter() {
    return [this](std::string_view bytes) {
      if (ErrorCode code = WriteAll(temp.get(), bytes)) return code;
      written += bytes.size();
      StartWriteBack();
      return ErrorCode{0};
    };
  }

  // A long file is handed to the disk while the rest is still being made, so that the fsync
  // that ends it waits only for the last part; nothing about the file's durability changes, as
  // that fsync still covers every byte. Only a hint: a system without it just waits longer.
  void StartWriteBack() {
#ifdef SYNC_FILE_RANGE_WRITE
    constexpr std::uint64_t kWriteBackStep = std::uint64_t{4} << 20;
    if (written - sent < kWriteBackStep) return;
    ::sync_file_range(temp.get(), static_cast<off_t>(sent), static_cast<off_t>(written - sent),
                      SYNC_FILE_RANGE_WRITE);
    sent = written;
#endif
  }

  ErrorCode Fail(ErrorCode code) {
    staged.SetFailure(code);
    Remove();
    return code;
  }

  ErrorCode CreateTemp() {
    // What a run killed before its final move left under the first temporary names of this file
    // goes first. The new file is marked so that another run's cleanup leaves it alone, and, when
    // it has a name already, takes the first of those that is free, where the next write looks.
    RemoveLeftovers(target.folder, target.name);
    if (ErrorCode code = CreateNewFile(target.folder, target.name, temp, unnamed, temp_name)) {
      return code;
    }
    HoldNewFile(temp.get());
    if (!unnamed) MoveToFirstFreeName(FolderFd(), target.name, temp_name);
    return 0;
  }

  ErrorCode LinkUnderTemporaryName(const std::string& name) {
    const ErrorCode code = LinkUnderFirstFreeName(FolderFd(), name, temp.get(), temp_name);
    if (code != EEXIST) return code;
    return platform::LinkUnderTemporaryName(FolderFd(), name, temp.get(), temp_name);
  }

  // What stood at the name a finished new file takes, when it was looked at.
  enum class Found { kNothing, kOldFile, kNotKnown };

  // Gives the finished new file the name `name` in its folder and makes the name durable.
  // `replace`: over what stands there, by a move, which never follows a link; without it only
  // where nothing stands, in one step that no other process can come between (a name taken gives
  // EEXIST, and the new file stays ready for another name). An unnamed new file takes a free name
  // in one step by a link; where `found` is the old file it is named beside it first and moved
  // over it, and where `found` is nothing, a file that has come to the name since is not replaced.
  ErrorCode TakeName(const std::string& name, bool replace, Found found) {
    const int folder = FolderFd();
    if (unnamed && found != Found::kOldFile) {
      // A free name is taken in one step, complete: nothing to move, nothing to leave behind.
      if (::linkat(AT_FDCWD, ProcName(temp.get()).c_str(), folder, name.c_str(),
                   AT_SYMLINK_FOLLOW) == 0) {
        if (ErrorCode code = temp.Close()) return code;
        SyncFolder();
        return 0;
      }
      if (errno != EEXIST || !replace || found == Found::kNothing) return errno;
    }
    if (unnamed) {
      if (ErrorCode code = LinkUnderTemporaryName(name)) return code;
      unnamed = false;
    }
    // Closed before the move, so that the file is complete under its new name; the close's own
    // error can carry a late write failure.
    if (temp.get() >= 0) {
      held = Descriptor(::fcntl(temp.get(), F_DUPFD_CLOEXEC, 0));
      if (ErrorCode code = temp.Close()) return code;
    }
    const char* from = temp_name.c_str();
    if (replace) {
      if (::renameat(folder, from, folder, name.c_str()) != 0) return errno;
    } else if (ErrorCode code = MoveToFreeName(folder, temp_name, name)) {
      return code;
    }
    temp_name.clear();  // it is the new file's name now
    SyncFolder();
    return 0;
  }

  // Makes the new name itself durable; a folder that cannot be synced still holds the new file.
  void SyncFolder() const {
    Descriptor synced(::openat(FolderFd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (synced.get() >= 0) ::fsync(synced.get());
  }
};

StagedFile::StagedFile() = default;
StagedFile::StagedFile(StagedFile&& other) noexcept = default;
StagedFile& StagedFile::operator=(StagedFile&& other) noexcept = default;
StagedFile::~StagedFile() = default;

ErrorCode StagedFile::Open(const std::string& name) {
  state_.reset();
  FileAt file;
  if (ErrorCode code = OpenFileAt(name, file)) return code;
  return Open(file);
}

ErrorCode StagedFile::Open(const FileAt& file) {
  state_.reset();
  auto state = std::make_unique<State>();
  if (ErrorCode code = FindReplaceTarget(file, state->target)) return code;
  if (ErrorCode code = state->CreateTemp()) return code;
  state_ = std::move(state);
  return 0;
}

ErrorCode StagedFile::Write(const char* data, std::size_t size) {
  if (!state_) return EBADF;
  State& state = *state_;
  if (ErrorCode code = state.staged.Write(data, size, state.TempWriter())) return state.Fail(code);
  if (size > 0) state.finished = false;
  return 0;
}

ErrorCode StagedFile::Finish() {
  if (!state_) return EBADF;
  State& state = *state_;
  if (state.finished) return 0;
  if (ErrorCode code = state.staged.Flush(state.TempWriter())) return state.Fail(code);
  const ReplaceTarget& target = state.target;
  const int fd = state.temp.get();
  // The owner, the attributes and the mode go before the one fsync, which makes them durable
  // with the content: a crash after the move cannot leave the new file with its bytes but
  // without the old file's permissions.
  if (target.exists) {
    // Owner first: a change of owner clears the set-id bits that the mode then puts back. Only a
    // privileged process can hand the file back to another owner; others keep the old group where
    // they belong to it, and their own group otherwise.
    if (::fchown(fd, target.info.st_uid, target.info.st_gid) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), target.info.st_gid) != 0) {
      // Not permitted: the new file keeps the user's group.
    }
    CopyUserAttributes(target.old_file.get(), fd);
  }
  // Widened only now that the content is complete.
  const mode_t mode = target.exists ? target.info.st_mode & 07777 : NewFileMode();
  if (::fchmod(fd, mode) != 0) return state.Fail(errno);
  if (::fsync(fd) != 0) return state.Fail(errno);
  state.finished = true;
  return 0;
}

ErrorCode StagedFile::Commit() {
  if (ErrorCode code = Finish()) return code;
  std::unique_ptr<State> spent = std::move(state_);
  State& state = *spent;
  const ReplaceTarget& target = state.target;
  const State::Found found = target.exists ? State::Found::kOldFile : State::Found::kNothing;
  // A new file takes a name that was free at Open only where it still is: a file another program
  // made there meanwhile stays as it wrote it, and ours goes.
  if (ErrorCode code = state.TakeName(target.name, /*replace=*/target.exists, found)) {
    return state.Fail(!target.exists && code == EEXIST ? kCreatedMeanwhile : code);
  }
  return 0;
}

ErrorCode StagedFile::ReadOld(std::string& bytes, bool& existed, std::size_t max_size) const {
  if (!state_) return EBADF;
  const ReplaceTarget& target = state_->target;
  existed = target.exists;
  if (!existed) return 0;
  // The very file Open checked: a link or another file put in its place since is not read, so
  // its bytes cannot reach the new file under the old file's permissions.
  Descriptor file(::openat(state_->FolderFd(), target.name.c_str(),
                           O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
  if (file.get() < 0) return errno == ELOOP ? kChangedSinceFound : errno;
  struct stat info;
  if (::fstat(file.get(), &info) != 0) return errno;
  if (info.st_dev != target.info.st_dev || info.st_ino != target.info.st_ino) {
    return kChangedSinceFound;
  }
  TextBuffer read;
  if (ErrorCode code = ReadOpenFile(file.get(), read, max_size)) return code;
  bytes.assign(read.view());
  return 0;
}

void StagedFile::Discard() { state_.reset(); }

namespace {

// What stands at a copy's name is replaced by the move, which never follows a link; it may be
// only a plain file or a link of the user's own or of the owner of the file copied.
ErrorCode CheckCopyPlace(int folder_fd, const std::string& copy_name, const struct stat& source) {
  struct stat info;
  if (::fstatat(folder_fd, copy_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? 0 : errno;
  }
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return kNotRegularFile;
  if (info.st_uid != ::geteuid() && info.st_uid != source.st_uid) return kOtherUsersFileThere;
  return 0;
}

// The file a copy is made of, open for reading with its fstat, and the folder the copy goes in
// (the held folder of `file`, where its name was looked up).
ErrorCode OpenCopySource(const FileAt& file, const std::string& copy_name, Descriptor& source,
                         struct stat& info) {
  struct stat folder_info;
  if (ErrorCode code = OpenForReading(file, source, folder_info)) return code;
  if (::fstat(source.get(), &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return kNotRegularFile;
  return CheckCopyPlace(FolderAccess::Fd(file.folder), copy_name, info);
}

}  // namespace

ErrorCode ProbeKeepCopy(const FileAt& file, const std::string& copy_name) {
  Descriptor source;
  struct stat info;
  if (ErrorCode code = OpenCopySource(file, copy_name, source, info)) return code;
  // The copy is made as a new file beside the copy's name.
  const int folder = FolderAccess::Fd(file.folder);
  if (::faccessat(folder, ".", W_OK | X_OK, 0) != 0) {
    return FolderRefused(errno) ? RefusedByFolder(file.folder, errno) : errno;
  }
  return 0;
}

ErrorCode StagedFile::MakeCopy(const FileAt& file) {
  state_.reset();
  auto state = std::make_unique<State>();
  ReplaceTarget& copied = state->target;
  copied.folder = file.folder;
  copied.name = file.name;
  if (ErrorCode code = OpenForReading(file, copied.old_file, copied.folder_info)) return code;
  struct stat& info = copied.info;
  if (::fstat(copied.old_file.get(), &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (!S_ISREG(info.st_mode)) return kNotRegularFile;
  copied.exists = true;
  if (ErrorCode code =
          CreateNewFile(file.folder, file.name, state->temp, state->unnamed, state->temp_name)) {
    return code;
  }
  state_ = std::move(state);
  const int source = state_->target.old_file.get();
  std::unique_ptr<char[]> buffer(new char[kStageBufferSize]);
  for (;;) {
    const ssize_t got = ::read(source, buffer.get(), kStageBufferSize);
    if (got < 0) {
      if (errno == EINTR) continue;
      const ErrorCode code = errno;
      state_.reset();
      return code;
    }
    if (got == 0) break;
    if (ErrorCode code = Write(buffer.get(), static_cast<std::size_t>(got))) {
      state_.reset();
      return code;
    }
  }
  if (ErrorCode code = Finish()) {
    state_.reset();
    return code;
  }
  // Read and its metadata taken: not held open while the copy waits for its name.
  state_->target.old_file = Descriptor();
  return 0;
}

ErrorCode StagedFile::Place(const std::string& name, bool replace) {
  if (!state_) return EBADF;
  State& state = *state_;
  if (replace) {
    if (ErrorCode code = CheckCopyPlace(state.FolderFd(), name, state.target.info)) return code;
  }
  if (ErrorCode code = state.TakeName(name, replace, State::Found::kNotKnown)) return code;
  state_.reset();
  return 0;
}

ErrorCode KeepCopy(const FileAt& file, const std::string& copy_name) {
  Descriptor source;
  struct stat info;
  if (ErrorCode code = OpenCopySource(file, copy_name, source, info)) return code;
  KeptCopy copy;
  if (ErrorCode code = copy.Make(file)) return code;
  return copy.Place(copy_name, true);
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

std::string FullFileName(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  const std::string folder = CurrentDirectory();
  if (folder.empty()) return {};
  return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace orva::platform
