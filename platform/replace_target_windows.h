// What a replacing write checks before it writes a byte, shared by the write and its dry-run check
// so that both meet the same links, files and refusals, in the same order.
#pragma once

#include <string>

#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/windows_api.h"

namespace orva::platform {

// A name a walk found as a plain file or folder: refused with ChangedSinceFoundError() once it
// has become a link or junction.
ErrorCode CheckNoLink(const std::string& name);

// The file a replacing write of a name writes, and what stood there.
struct ReplaceTarget {
  std::wstring name;  // the full name; for a link or junction, the name of what it stands for
  bool exists = false;
  DWORD attributes = 0;  // the old file's, as its name (the link's, for a link) has them
};

// Finds the file `name` stands for and checks that it may be replaced: a folder or a read-only
// file gives ERROR_ACCESS_DENIED, a device or pipe NotRegularFileError(), a file another program
// holds or whose access list refuses writing the system's error, a missing folder the system's.
// Nothing is written or changed.
ErrorCode FindReplaceTarget(const std::string& name, ReplaceTarget& target);
// The same for a file in a held folder; a link there is refused as FileAt says.
ErrorCode FindReplaceTarget(const FileAt& file, ReplaceTarget& target);

}  // namespace orva::platform
