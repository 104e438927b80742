// The first names a staged file's new file takes beside its target, and the removal of what a
// killed run left under them, so that a later write of the same file finds such leftovers by
// looking at a few names rather than listing the folder.
#pragma once

#include <string>

#include "platform/error_code.h"
#include "platform/folder.h"

namespace orva::platform {

// How many such names there are: TemporaryName with the numbers 0 to kNewFileNames - 1. A new
// file takes the first one that is free; when none is, a random one as before.
inline constexpr unsigned kNewFileNames = 8;

// Removes from `folder` what a run that died before its final move left under those names of
// `name`: only a plain file with one link that belongs to the user (run as root: root's own), and
// none that a running write still holds (see HoldNewFile). A link, a folder, another user's file
// or a file with other names stays, as does anything that cannot be looked at or removed.
void RemoveLeftovers(const Folder& folder, const std::string& name);

// Marks the new file `fd` as held by this running write, so that RemoveLeftovers in another
// process leaves it alone; the mark lasts while any descriptor of that open file is open.
void HoldNewFile(int fd);

// Gives the unnamed new file `fd` the first free of those names in `folder_fd`; EEXIST when all
// are taken.
ErrorCode LinkUnderFirstFreeName(int folder_fd, const std::string& name, int fd,
                                 std::string& temp_name);

// Moves the new file made under the random name `temp_name` to the first free of those names,
// never over another file; keeps the name it has when none is free or the file system cannot.
void MoveToFirstFreeName(int folder_fd, const std::string& name, std::string& temp_name);

}  // namespace orva::platform
