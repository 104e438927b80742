// New files a killed run left under a temporary name (TemporaryName), found and removed by a
// later write of the same file into the same folder.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace orva::platform {

// True when `entry` has the form of a temporary name that a write of `name` gives its new file.
bool IsTemporaryNameOf(std::string_view entry, const std::string& name);

// Removes from `folder` the files under a temporary name of `name` that a run which died before
// its final move left there: only a plain file with one link that belongs to the user (run as
// root: root's own), and none that a running write still holds (see HoldNewFile). Never a link,
// a folder, another user's file or a file with other names. Best effort: what cannot be looked
// at or removed stays. A folder is listed once while it is unchanged, so that many files written
// into one folder do not each list it again.
void RemoveLeftovers(const Folder& folder, const std::string& name);

// Marks the new file `fd` as held by this running write, so that RemoveLeftovers in another
// process leaves it alone; the mark lasts while any descriptor of that open file is open.
void HoldNewFile(int fd);

// Tells the folder cache that this process itself changed `folder` (a file moved in): its
// listing stays valid.
void NoteOwnChange(const Folder& folder);

}  // namespace orva::platform
