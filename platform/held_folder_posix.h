// The POSIX file layer's own parts: held folders, and names looked at part by part, shared by the
// reads, the replacing writes, their dry-run check and the folder listing, so that all of them meet
// the same links, files and refusals.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/error_code.h"
#include "platform/folder.h"

namespace orva::platform {

// Closes a descriptor on every path.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept;
  ~Descriptor();
  int get() const { return fd_; }
  // Closes now and reports the close's own error, which can carry a late write failure.
  ErrorCode Close();

 private:
  int fd_ = -1;
};

struct FolderAccess {
  static int Fd(const Folder& folder);
  // Takes over `fd`, a folder opened with FolderFlags().
  static Folder Make(Descriptor fd, std::string name);
};

// How the layer holds a folder: for looking things up in it, whatever its read permission.
int FolderFlags();

// The folder part of `name`, where its file is looked up: "." for a bare name, "/" at the root.
std::string FolderOf(const std::string& name);

// A folder others may write into but not rename in: protected_symlinks and protected_regular
// guard links and files there.
bool IsStickyWorldWritable(const struct stat& folder);

// The file system's flags of an open file or folder (immutable, append-only); 0 where it keeps
// none.
int InodeFlags(int fd);

// The same text for every name of the file `info` describes.
std::string IdentityOf(const struct stat& info);

// The name the system gives for what `path` finally stands for, without links; "" when it has
// none (errno then says why).
std::string CanonicalName(const std::string& path);

// Follows `name` in `folder` while it is a symbolic link (as Folder::Open allows), to the folder
// and name it finally stands for; `info` is then what stands there, or `exists` is false. Without
// `follow_links` a link gives ChangedSinceFoundError().
ErrorCode FollowFinal(Folder& folder, std::string& name, bool follow_links, struct stat& info,
                      bool& exists);

// Another user's link, its text naming the owner (see ResolveOwnLinks).
ErrorCode OtherUsersLinkError(unsigned long long owner);

// What the whole name `name` stands for, for a name longer than the system takes at once
// (ENAMETOOLONG): looked at part by part as Folder::Open does, the last part a link followed by
// the same rule when `follow_links`, not followed otherwise.
ErrorCode StatByParts(const std::string& name, bool follow_links, struct stat& info);

}  // namespace orva::platform
