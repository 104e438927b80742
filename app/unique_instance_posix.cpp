// The channel on POSIX systems: a lock file held with flock(). Taking the lock is the look-up
// and the opening in one step, and the kernel drops it when the process ends, however it ends.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "errors.h"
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

bool IsPrivateFolderOfUser(const std::string& folder) {
  struct stat info;
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
         info.st_uid == ::getuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The per-user runtime folder, or a private folder of our own under /tmp when the session has
// none. Returns "" when no safe folder can be had.
std::string LockFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      runtime != nullptr && runtime[0] == '/') {
    struct stat info;
    if (::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode)) return runtime;
  }
  const std::string folder = "/tmp/orva-demo-config-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // Someone else may have made it first: use it only when it is ours alone.
  return IsPrivateFolderOfUser(folder) ? folder : std::string();
}

}  // namespace

namespace posix {
std::string InstanceLockFileName(const std::string& name, const std::string& display) {
  return EscapedNamePart(name, true) + "@" + EscapedNamePart(display, false) + ".lock";
}
}  // namespace posix

bool InstanceChannelIsOpen() { return channel_fd >= 0; }

ChannelOpening OpenInstanceChannel(const std::string& name) {
  const std::string folder = LockFolder();
  if (folder.empty()) throw Error("Failed to create message window " + name);
  const std::string path = folder + "/" + posix::InstanceLockFileName(name, CurrentDisplay());
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw Error("Failed to create message window " + name);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return ChannelOpening::kOtherCopyRuns;
    throw Error("Failed to create message window " + name);
  }
  channel_fd = fd;
  return ChannelOpening::kOpened;
}

}  // namespace orva::platform
