// What a replacing write checks before it writes a byte, shared by the write and its dry-run check
// so that both meet the same links, files and refusals.
#pragma once

#include <sys/stat.h>

#include <string>

#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/held_folder_posix.h"

namespace orva::platform {

// The file a replacing write of `file` writes, and what stood there.
struct ReplaceTarget {
  Folder folder;  // where the new file is made and moved over the old one
  std::string name;
  bool exists = false;
  struct stat info {};         // the old file's
  struct stat folder_info {};  // its folder's
  Descriptor old_file;         // the old file open for reading, where it may be read
};

// Finds the file `file` finally stands for: symbolic links are followed by the rule of
// Folder::Open, also one whose target does not exist yet. Refuses a folder (EISDIR), a pipe or
// device (NotRegularFileError), a file without any write bit or that the user may not write
// (EACCES), another user's file in a sticky folder (OtherUsersFileError) and a file or folder that
// keeps its files from being replaced (immutable, append-only).
ErrorCode FindReplaceTarget(const FileAt& file, ReplaceTarget& target);

// The name the new content is moved from, beside `name`: short enough for any name's folder.
std::string TemporaryName(const std::string& name, unsigned random);

}  // namespace orva::platform
