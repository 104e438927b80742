// The channel on POSIX systems: a lock file held with flock(). Taking the lock is the look-up
// and the opening in one step, and the kernel drops it when the process ends, however it ends.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "errors.h"
#include "platform/file_system.h"
#include "text_bytes.h"
#include "unique_instance.h"

namespace orva::platform {
namespace {

int channel_fd = -1;  // held open (never closed) until the process ends

// Names longer than this are shortened with a hash, so the lock file name stays legal.
constexpr std::size_t kMaxNamePart = 120;

std::string EscapedNamePart(const std::string& text, bool fold_case) {
  std::string part;
  for (const char raw : text) {
    char c = raw;
    if (fold_case) c = AsciiLower(c);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    if (plain) {
      part += c;
    } else {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      part += escaped;
    }
  }
  if (part.size() > kMaxNamePart) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char c : part) {
      hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    part = part.substr(0, kMaxNamePart - 17) + "~" + hex;
  }
  return part;
}

// The desktop is the user's graphical session: the user is settled by the folder, the display
// by the name of the lock file.
std::string CurrentDisplay() {
  if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0') {
    return display;
  }
  if (const char* wayland = std::getenv("WAYLAND_DISPLAY");
      wayland != nullptr && *wayland != '\0') {
    return wayland;
  }
  return "nodisplay";
}

// Where the lock may be kept: a folder no other user can put a file into.
struct LockFolder {
  std::string path;
  std::string failure;  // the system's reason when no folder could be had
};

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// The session's runtime folder counts only when it is the user's own: a folder of another user,
// or one others may enter, is not a private place for the lock.
bool IsOwnRuntimeFolder(const char* folder) {
  struct stat info;
  return IsAbsolute(folder) && ::lstat(folder, &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::getuid() && (info.st_mode & 0777) == 0700;
}

// Makes `folder` (one level) unless it exists; then it must be a folder of the user's that no
// one else may write into. Returns the reason it cannot be used, or "".
std::string MakeOwnFolder(const std::string& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return platform::ErrorText(errno);
  struct stat info;
  if (::lstat(folder.c_str(), &info) != 0) return platform::ErrorText(errno);
  if (!S_ISDIR(info.st_mode)) return platform::ErrorText(ENOTDIR);
  if (info.st_uid != ::getuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "it belongs to another user or others may write into it";
  }
  return {};
}

// The user's home folder: $HOME, else the one the password database gives.
std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); IsAbsolute(home)) return home;
  if (const struct passwd* entry = ::getpwuid(::getuid()); entry != nullptr) {
    if (IsAbsolute(entry->pw_dir)) return entry->pw_dir;
  }
  return {};
}

// The user's own runtime folder, else a folder of the tool's own in the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache), which no other user can create first.
LockFolder FindLockFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); IsOwnRuntimeFolder(runtime)) {
    return {runtime, {}};
  }
  std::string cache;
  if (const char* xdg_cache = std::getenv("XDG_CACHE_HOME"); IsAbsolute(xdg_cache)) {
    cache = xdg_cache;
  } else {
    const std::string home = HomeFolder();
    if (home.empty()) return {"~/.cache", "no home folder is known"};
    cache = home + "/.cache";
  }
  // The cache folder itself is made if need be, as any program using it would.
  if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) {
    return {cache, platform::ErrorText(errno)};
  }
  LockFolder folder{cache + "/orva-demo-config", {}};
  folder.failure = MakeOwnFolder(folder.path);
  return folder;
}

[[noreturn]] void FailToOpen(const std::string& name, const std::string& folder,
                             const std::string& reason) {
  throw Error("Failed to create message window " + name + " (lock folder \"" + folder +
              "\": " + reason + ")");
}

}  // namespace

namespace posix {
std::string InstanceLockFileName(const std::string& name, const std::string& display) {
  return EscapedNamePart(name, true) + "@" + EscapedNamePart(display, false) + ".lock";
}
}  // namespace posix

bool InstanceChannelIsOpen() { return channel_fd >= 0; }

ChannelOpening OpenInstanceChannel(const std::string& name) {
  const LockFolder folder = FindLockFolder();
  if (!folder.failure.empty()) FailToOpen(name, folder.path, folder.failure);
  const std::string path = folder.path + "/" + posix::InstanceLockFileName(name, CurrentDisplay());
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) FailToOpen(name, folder.path, platform::ErrorText(errno));
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return ChannelOpening::kOtherCopyRuns;
    FailToOpen(name, folder.path, platform::ErrorText(error));
  }
  channel_fd = fd;
  return ChannelOpening::kOpened;
}

}  // namespace orva::platform
