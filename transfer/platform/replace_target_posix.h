// What a replacing write checks before it writes a byte, shared by the write and its dry-run
// check so that both meet the same links, files and refusals.
#pragma once

#include <sys/stat.h>

#include <string>

#include "file_system.h"

namespace orva::platform {

// The file a replacing write of `name` writes, and what stood there.
struct ReplaceTarget {
  std::string path;
  bool exists = false;
  struct stat info {};
};

// Finds the file `name` finally stands for: symbolic links are followed, also one whose target
// does not exist yet; in a sticky world-writable folder (such as /tmp) only a link of the user's
// or of the folder owner's, as the kernel does for open() (another user's link gives EACCES).
// Refuses a folder (EISDIR), a pipe or device (NotRegularFileError), a file without any write
// bit or that the user may not write (EACCES), a missing folder on the way.
ErrorCode FindReplaceTarget(const std::string& name, ReplaceTarget& target);

// The folder of `name`, where the new file is made: "." for a bare name, "/" at the root.
std::string FolderOf(const std::string& name);

}  // namespace orva::platform
