// Whether a file could be replaced whole, asked without creating or changing anything, so that a
// dry run can report what the real write would meet.
#pragma once

#include <string>

#include "file_system.h"

namespace orva::platform {

// The error ReplaceFileWhole(name, ...) would give before writing a byte, or 0: a folder or a
// device in the file's place, a read-only file, a missing folder, a folder that may not take the
// new file (unless the file is there and may be written, which the write then does in place),
// another user's link in a sticky shared folder. Nothing is created, opened for writing longer than
// the check, or changed. What only shows while writing (a full disk) cannot be foreseen.
ErrorCode ProbeReplaceFile(const std::string& name);

}  // namespace orva::platform
