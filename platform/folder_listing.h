// A folder's entries as the system lists them, and the identity that tells one file from another
// whatever name it is reached by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/error_code.h"
#include "platform/folder.h"

namespace orva::platform {

// How many folders a walk over a tree may hold open at once beside the walked one: on POSIX each
// costs a descriptor, of which a process has a limited number; on Windows a held folder is its
// name, which costs none.
#ifdef _WIN32
inline constexpr std::size_t kFoldersAWalkHolds = SIZE_MAX;
#else
inline constexpr std::size_t kFoldersAWalkHolds = 16;
#endif

// True when `name` is an existing folder (a link to one counts).
bool IsExistingFolder(const std::string& name);

// True when `name` itself (its last part) is a symbolic link, or on Windows another reparse point.
bool IsSymbolicLink(const std::string& name);

// One entry of a folder, as the platform lists it.
struct FolderEntry {
  std::string name;        // without the folder part
  bool is_file = false;    // what the name stands for, links followed
  bool is_folder = false;  // likewise
  bool is_link = false;    // the entry itself is a symbolic link (or another reparse point)
  bool is_hidden = false;  // hidden by an attribute; a leading dot is a caller's rule
  // The entry itself (a link: the link, not its target) belongs to the user the process runs as.
  bool is_users_own = false;
  // The same text for every name of the file it stands for; empty when it could not be told.
  std::string identity;
  // For a link to a file: the full name, without links, of the file it stands for; empty where
  // the system cannot tell it (always on Windows).
  std::string link_target;
};

// `folder`'s entries, "." and ".." left out, in no order.
ErrorCode ListFolder(const Folder& folder, std::vector<FolderEntry>& entries);

// True when `entry` of `folder`, listed as no link, is known to be one all the same: Wine lists a
// Unix symbolic link as the very file or folder it stands for. Asked apart from the listing, since
// telling it opens the entry. POSIX lists every link as one.
#ifdef _WIN32
bool IsUnlistedLink(const Folder& folder, const FolderEntry& entry);
#else
inline bool IsUnlistedLink(const Folder&, const FolderEntry&) { return false; }
#endif
// The same text for every name of one file (links, hard links).
ErrorCode FileIdentity(const std::string& name, std::string& identity);
// The identity of the plain file `file` names (a link followed as FileAt says): a folder gives
// EISDIR (ERROR_ACCESS_DENIED on Windows), anything else that is not a plain file
// NotRegularFileError().
ErrorCode FileIdentity(const FileAt& file, std::string& identity);
// `name` inside `folder`, with the platform's separator.
std::string JoinName(const std::string& folder, const std::string& name);

}  // namespace orva::platform
