#include "platform/leftovers_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/held_folder_posix.h"
#include "platform/replace_target_posix.h"

namespace orva::platform {
namespace {

// ".%08x.tmp" after the name's kept part, as TemporaryName makes it.
constexpr std::size_t kSuffixSize = 13;

bool IsTemporarySuffix(std::string_view suffix) {
  if (suffix.size() != kSuffixSize || suffix[0] != '.' || suffix.substr(9) != ".tmp") return false;
  for (char c : suffix.substr(1, 8)) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Any temporary name at all: a dot, a kept part, the suffix.
bool IsAnyTemporaryName(std::string_view entry) {
  return entry.size() > kSuffixSize + 1 && entry[0] == '.' &&
         IsTemporarySuffix(entry.substr(entry.size() - kSuffixSize));
}

// The folders this process listed, by identity: their times then, and the temporary names found.
struct Listed {
  struct timespec modified {};
  struct timespec changed {};
  std::vector<std::string> names;
};

std::mutex cache_lock;
std::map<std::string, Listed> cache;
// A bound on what the cache keeps; past it, it starts again.
constexpr std::size_t kMostFolders = 256;

bool SameTimes(const Listed& listed, const struct stat& info) {
  return listed.modified.tv_sec == info.st_mtim.tv_sec &&
         listed.modified.tv_nsec == info.st_mtim.tv_nsec &&
         listed.changed.tv_sec == info.st_ctim.tv_sec &&
         listed.changed.tv_nsec == info.st_ctim.tv_nsec;
}

void SetTimes(Listed& listed, const struct stat& info) {
  listed.modified = info.st_mtim;
  listed.changed = info.st_ctim;
}

std::vector<std::string> TemporaryNamesIn(int folder_fd) {
  std::vector<std::string> names;
  const int fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return names;
  }
  while (const dirent* item = ::readdir(dir)) {
    if (IsAnyTemporaryName(item->d_name)) names.emplace_back(item->d_name);
  }
  ::closedir(dir);
  return names;
}

// Removes the leftover `entry` of `folder_fd` when it is one; true when it is gone.
bool RemoveLeftover(int folder_fd, const std::string& entry) {
  Descriptor file(::openat(folder_fd, entry.c_str(),
                           O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (file.get() < 0) return errno == ENOENT;
  struct stat info;
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_nlink != 1 ||
      info.st_uid != ::geteuid()) {
    return false;
  }
  // A write still running holds its new file locked until it has moved it into place.
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) return false;
  // The name must still be that very file. Only a user who may remove names in this folder could
  // swap it in between, and then only in a folder that is not sticky, where that user could
  // remove the name anyway.
  struct stat there;
  if (::fstatat(folder_fd, entry.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 ||
      there.st_dev != info.st_dev || there.st_ino != info.st_ino) {
    return false;
  }
  return ::unlinkat(folder_fd, entry.c_str(), 0) == 0;
}

}  // namespace

bool IsTemporaryNameOf(std::string_view entry, const std::string& name) {
  const std::string kept = TemporaryName(name, 0);
  const std::size_t prefix = kept.size() - kSuffixSize;
  return entry.size() == kept.size() &&
         entry.substr(0, prefix) == std::string_view(kept).substr(0, prefix) &&
         IsTemporarySuffix(entry.substr(prefix));
}

void RemoveLeftovers(const Folder& folder, const std::string& name) {
  const int folder_fd = FolderAccess::Fd(folder);
  struct stat info;
  if (::fstat(folder_fd, &info) != 0) return;
  const std::string identity = IdentityOf(info);
  std::lock_guard<std::mutex> guard(cache_lock);
  auto found = cache.find(identity);
  if (found == cache.end() || !SameTimes(found->second, info)) {
    if (cache.size() >= kMostFolders) cache.clear();
    Listed& listed = cache[identity];
    // The times from before the listing: a change while it is read makes the next look list
    // again.
    SetTimes(listed, info);
    listed.names = TemporaryNamesIn(folder_fd);
    found = cache.find(identity);
  }
  std::vector<std::string>& names = found->second.names;
  bool removed = false;
  for (auto it = names.begin(); it != names.end();) {
    if (IsTemporaryNameOf(*it, name) && RemoveLeftover(folder_fd, *it)) {
      it = names.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  if (removed && ::fstat(folder_fd, &info) == 0) SetTimes(found->second, info);
}

void HoldNewFile(int fd) {
  // Where the file system keeps no locks, the file is simply not marked.
  (void)::flock(fd, LOCK_EX | LOCK_NB);
}

void NoteOwnChange(const Folder& folder) {
  struct stat info;
  if (::fstat(FolderAccess::Fd(folder), &info) != 0) return;
  std::lock_guard<std::mutex> guard(cache_lock);
  auto found = cache.find(IdentityOf(info));
  if (found != cache.end()) SetTimes(found->second, info);
}

}  // namespace orva::platform
