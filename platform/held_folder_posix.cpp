// Held folders on POSIX: a folder reached part by part and then kept open, and a name followed
// through links by the kernel's rules for shared folders.
#include "platform/held_folder_posix.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/error_details.h"

namespace orva::platform {
namespace {

// As many links as the kernel follows in one name.
constexpr int kMaxLinks = 40;

// Whether the link `link` in the folder `folder_fd` may be followed: in a sticky world-writable
// folder only the user's own link or the folder owner's, as the kernel does for open().
ErrorCode MayFollow(int folder_fd, const struct stat& link) {
  if (link.st_uid == ::geteuid()) return 0;
  struct stat folder;
  if (::fstat(folder_fd, &folder) != 0) return errno;
  return IsStickyWorldWritable(folder) && link.st_uid != folder.st_uid ? EACCES : 0;
}

ErrorCode ReadLinkAt(int folder_fd, const std::string& name, const struct stat& link,
                     std::string& target) {
  std::vector<char> buffer(static_cast<std::size_t>(link.st_size > 0 ? link.st_size : PATH_MAX) +
                           1);
  ssize_t length = ::readlinkat(folder_fd, name.c_str(), buffer.data(), buffer.size());
  if (length < 0) return errno;
  if (static_cast<std::size_t>(length) >= buffer.size()) return ENAMETOOLONG;
  target.assign(buffer.data(), static_cast<std::size_t>(length));
  return target.empty() ? ENOENT : 0;
}

// The parts of a name between its "/", in reverse order (the next part last), added to `parts`.
void PushParts(std::string_view name, std::vector<std::string>& parts) {
  std::vector<std::string> forward;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t slash = name.find('/', start);
    if (slash == std::string_view::npos) slash = name.size();
    forward.emplace_back(name.substr(start, slash - start));
    start = slash + 1;
  }
  parts.insert(parts.end(), forward.rbegin(), forward.rend());
}

// `name` of a folder found from the folder named `base`, for messages.
std::string JoinFolderName(const std::string& base, const std::string& name) {
  if (name.empty() || name[0] == '/' || base.empty() || base == ".") return name;
  return base.back() == '/' ? base + name : base + "/" + name;
}

// Opens the folder `path` from the folder `start` (AT_FDCWD: the current one), part by part: a
// link is followed only as MayFollow allows, and a part that is a folder is opened without
// following a link, so that a folder swapped for a link between the two looks is looked at again.
ErrorCode OpenFolderPath(int start, std::string_view path, Descriptor& folder, int& links) {
  std::vector<std::string> parts;
  PushParts(path, parts);
  Descriptor current(::openat(start, !path.empty() && path[0] == '/' ? "/" : ".", FolderFlags()));
  if (current.get() < 0) return errno;
  while (!parts.empty()) {
    std::string part = std::move(parts.back());
    parts.pop_back();
    if (part.empty() || part == ".") continue;
    if (part != "..") {
      struct stat info;
      if (::fstatat(current.get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno;
      if (S_ISLNK(info.st_mode)) {
        if (ErrorCode code = MayFollow(current.get(), info)) return code;
        if (++links > kMaxLinks) return ELOOP;
        std::string target;
        if (ErrorCode code = ReadLinkAt(current.get(), part, info, target)) return code;
        if (target[0] == '/') {
          current = Descriptor(::open("/", FolderFlags()));
          if (current.get() < 0) return errno;
        }
        PushParts(target, parts);
        continue;
      }
      if (!S_ISDIR(info.st_mode)) return ENOTDIR;
    }
    Descriptor next(::openat(current.get(), part.c_str(), FolderFlags() | O_NOFOLLOW));
    if (next.get() < 0) {
      if (errno != ELOOP && errno != ENOTDIR) return errno;
      // Made a link since it was looked at: look again, as a link.
      if (++links > kMaxLinks) return ELOOP;
      parts.push_back(std::move(part));
      continue;
    }
    current = std::move(next);
  }
  folder = std::move(current);
  return 0;
}

}  // namespace

// A folder others may write into but not rename in: protected_symlinks and protected_regular
// guard links and files there.
bool IsStickyWorldWritable(const struct stat& folder) {
  return S_ISDIR(folder.st_mode) && (folder.st_mode & S_ISVTX) != 0 &&
         (folder.st_mode & S_IWOTH) != 0;
}

// The file system's flags of an open file or folder (immutable, append-only); 0 where it keeps
// none.
int InodeFlags(int fd) {
  int flags = 0;
  if (fd < 0 || ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0) return 0;
  return flags;
}

std::string IdentityOf(const struct stat& info) {
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

std::string CanonicalName(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

// Moves `folder` and `name` from the symbolic link `name` in `folder` (`info` its own status) to
// what it points at, its folder part opened as OpenFolderPath opens one; `links` counts the links
// followed on the way.
ErrorCode StepThroughLink(Folder& folder, std::string& name, const struct stat& info, int& links) {
  if (++links > kMaxLinks) return ELOOP;
  const int fd = FolderAccess::Fd(folder);
  std::string target;
  if (ErrorCode code = ReadLinkAt(fd, name, info, target)) return code;
  const std::size_t slash = target.rfind('/');
  if (slash == std::string::npos) {
    name = target;
    return 0;
  }
  const std::string folder_part = target.substr(0, slash == 0 ? 1 : slash);
  Descriptor next;
  if (ErrorCode code = OpenFolderPath(fd, folder_part, next, links)) return code;
  folder = FolderAccess::Make(std::move(next), JoinFolderName(folder.Name(), folder_part));
  name = target.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return EISDIR;
  return 0;
}

// Follows `name` in `folder` while it is a symbolic link (as MayFollow allows), to the folder and
// name it finally stands for; `info` is then what stands there, or `exists` is false.
ErrorCode FollowFinal(Folder& folder, std::string& name, bool follow_links, struct stat& info,
                      bool& exists) {
  exists = false;
  if (name.empty() || name == "." || name == "..") return EISDIR;
  int links = 0;
  for (;;) {
    const int fd = FolderAccess::Fd(folder);
    if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return errno == ENOENT ? 0 : errno;
    }
    if (!S_ISLNK(info.st_mode)) break;
    if (!follow_links) return kChangedSinceFound;
    if (ErrorCode code = MayFollow(fd, info)) return code;
    if (ErrorCode code = StepThroughLink(folder, name, info, links)) return code;
  }
  exists = true;
  return 0;
}
ErrorCode ResolveOwnLinks(const FileAt& file, const Folder& tree, FileAt& resolved) {
  Folder folder = file.folder;
  std::string name = file.name;
  if (name.empty() || name == "." || name == "..") return EISDIR;
  bool followed = false;
  int links = 0;
  for (;;) {
    const int fd = FolderAccess::Fd(folder);
    struct stat info;
    if (::fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) break;
      return errno;
    }
    if (!S_ISLNK(info.st_mode)) break;
    if (!file.follow_links) return kChangedSinceFound;
    // Nobody else's link decides where the user's bytes go or come from, in any folder: the
    // kernel's own rule guards only sticky ones.
    if (info.st_uid != ::geteuid()) return OtherUsersLinkError(info.st_uid);
    if (ErrorCode code = StepThroughLink(folder, name, info, links)) return code;
    followed = true;
  }
  if (followed && tree.IsOpen()) {
    // The folder the link led to, by the names the system gives now, inside the named one.
    std::string tree_name;
    std::string folder_name;
    if (ErrorCode code = tree.FinalName(tree_name)) return code;
    if (ErrorCode code = folder.FinalName(folder_name)) return code;
    const std::string prefix = tree_name == "/" ? tree_name : tree_name + "/";
    if (folder_name != tree_name && !folder_name.starts_with(prefix)) return kLinkLeadsOut;
  }
  resolved = FileAt{std::move(folder), std::move(name), false};
  return 0;
}

ErrorCode LinkLeadsOutError() { return kLinkLeadsOut; }

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

Descriptor::~Descriptor() {
  if (fd_ >= 0) ::close(fd_);
}

ErrorCode Descriptor::Close() {
  int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0 ? 0 : errno;
}

int FolderFlags() {
#ifdef O_PATH
  return O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
  return O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
}

struct Folder::Held {
  Descriptor fd;
  std::string name;
  // An open folder's device and inode never change: looked up once, on the first ask. Several
  // threads of a batch may ask at once.
  mutable std::once_flag identity_once;
  mutable ErrorCode identity_error = 0;
  mutable std::string identity;
};

int FolderAccess::Fd(const Folder& folder) {
  return folder.held_ ? folder.held_->fd.get() : AT_FDCWD;
}

Folder FolderAccess::Make(Descriptor fd, std::string name) {
  Folder folder;
  auto held = std::make_shared<Folder::Held>();
  held->fd = std::move(fd);
  held->name = std::move(name);
  folder.held_ = std::move(held);
  return folder;
}

Folder::Folder() = default;
Folder::~Folder() = default;
Folder::Folder(const Folder& other) = default;
Folder& Folder::operator=(const Folder& other) = default;
Folder::Folder(Folder&& other) noexcept = default;
Folder& Folder::operator=(Folder&& other) noexcept = default;

ErrorCode Folder::Open(const std::string& name, Folder& folder) {
  if (name.empty()) return ENOENT;
  Descriptor fd;
  int links = 0;
  if (ErrorCode code = OpenFolderPath(AT_FDCWD, name, fd, links)) return code;
  folder = FolderAccess::Make(std::move(fd), name);
  return 0;
}

ErrorCode Folder::OpenChild(const std::string& name, Folder& child,
                            const std::string* identity) const {
  if (!held_) return EBADF;
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
    return EINVAL;
  }
  Descriptor fd(::openat(held_->fd.get(), name.c_str(), FolderFlags() | O_NOFOLLOW));
  if (fd.get() < 0) {
    const ErrorCode code = errno;
    // A folder the walk saw there that is now a link, a file or gone.
    if (identity != nullptr && (code == ELOOP || code == ENOTDIR || code == ENOENT)) {
      return kChangedSinceFound;
    }
    return code;
  }
  Folder opened = FolderAccess::Make(std::move(fd), JoinFolderName(held_->name, name));
  if (identity != nullptr) {
    std::string now;
    if (ErrorCode code = opened.Identity(now)) return code;
    if (now != *identity) return kChangedSinceFound;
  }
  child = std::move(opened);
  return 0;
}

ErrorCode Folder::OpenParent(Folder& parent) const {
  if (!held_) return EBADF;
  Descriptor fd(::openat(held_->fd.get(), "..", FolderFlags()));
  if (fd.get() < 0) return errno;
  parent = FolderAccess::Make(std::move(fd), held_->name == "/" ? "/" : held_->name + "/..");
  return 0;
}

ErrorCode Folder::Identity(std::string& identity) const {
  if (!held_) return EBADF;
  const Held& held = *held_;
  std::call_once(held.identity_once, [&held] {
    struct stat info;
    if (::fstat(held.fd.get(), &info) != 0) {
      held.identity_error = errno;
    } else {
      held.identity = IdentityOf(info);
    }
  });
  if (held.identity_error != 0) return held.identity_error;
  identity = held.identity;
  return 0;
}

ErrorCode Folder::FinalName(std::string& name) const {
  if (!held_) return EBADF;
  name = CanonicalName("/proc/self/fd/" + std::to_string(held_->fd.get()));
  return name.empty() ? errno : 0;
}

bool Folder::IsOpen() const { return held_ != nullptr; }

const std::string& Folder::Name() const {
  static const std::string kNone;
  return held_ ? held_->name : kNone;
}

ErrorCode ChangedSinceFoundError() { return kChangedSinceFound; }

std::string FolderOf(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return name.substr(0, slash);
}

ErrorCode OpenFileAt(const std::string& name, FileAt& file) {
  if (name.empty()) return ENOENT;
  Folder folder;
  if (ErrorCode code = Folder::Open(FolderOf(name), folder)) return code;
  const std::size_t slash = name.rfind('/');
  file = FileAt{std::move(folder), slash == std::string::npos ? name : name.substr(slash + 1)};
  return 0;
}

ErrorCode StatByParts(const std::string& name, bool follow_links, struct stat& info) {
  FileAt file;
  if (ErrorCode code = OpenFileAt(name, file)) return code;
  if (file.name.empty() || file.name == "." || file.name == "..") {
    // A folder named with a trailing "/", "." or "..": the folder itself.
    Folder folder;
    if (ErrorCode code = Folder::Open(name, folder)) return code;
    return ::fstat(FolderAccess::Fd(folder), &info) == 0 ? 0 : errno;
  }
  if (!follow_links) {
    return ::fstatat(FolderAccess::Fd(file.folder), file.name.c_str(), &info,
                     AT_SYMLINK_NOFOLLOW) == 0
               ? 0
               : errno;
  }
  bool exists = false;
  if (ErrorCode code = FollowFinal(file.folder, file.name, true, info, exists)) return code;
  return exists ? 0 : ENOENT;
}

}  // namespace orva::platform
