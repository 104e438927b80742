// The channel on POSIX systems: a lock file (platform/instance_lock.h) in a folder of the user's
// own, named after the channel and the display.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "errors.h"
#include "platform/error_code.h"
#include "platform/instance_lock.h"
#include "text_bytes.h"
#include "unique_instance.h"

namespace orva::instance_channel {
namespace {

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

// The user's own runtime folder, else a folder of the tool's own in the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache), which no other user can create first. The runtime folder
// counts only when it is the user's own: a folder of another user, or one others may enter, is
// not a private place for the lock.
LockFolder FindLockFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
      IsAbsolute(runtime) && platform::IsPrivateFolder(runtime)) {
    return {runtime, {}};
  }
  std::string cache;
  if (const char* xdg_cache = std::getenv("XDG_CACHE_HOME"); IsAbsolute(xdg_cache)) {
    cache = xdg_cache;
  } else {
    const std::string home = platform::HomeFolder();
    if (home.empty()) return {"~/.cache", "no home folder is known"};
    cache = home + "/.cache";
  }
  // The cache folder itself is made if need be, as any program using it would.
  if (platform::ErrorCode code = platform::MakeFolder(cache)) {
    return {cache, platform::ErrorText(code)};
  }
  LockFolder folder{cache + "/orva-demo-config", {}};
  if (platform::ErrorCode code = platform::MakeOwnFolder(folder.path)) {
    folder.failure = platform::ErrorText(code);
  }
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

bool InstanceChannelIsOpen() { return platform::LockFileIsHeld(); }

ChannelOpening OpenInstanceChannel(const std::string& name) {
  const LockFolder folder = FindLockFolder();
  if (!folder.failure.empty()) FailToOpen(name, folder.path, folder.failure);
  const std::string path = folder.path + "/" + posix::InstanceLockFileName(name, CurrentDisplay());
  bool held_elsewhere = false;
  if (platform::ErrorCode code = platform::TakeLockFile(path, held_elsewhere)) {
    FailToOpen(name, folder.path, platform::ErrorText(code));
  }
  return held_elsewhere ? ChannelOpening::kOtherCopyRuns : ChannelOpening::kOpened;
}

}  // namespace orva::instance_channel
