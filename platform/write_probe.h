// Whether a file could be replaced whole, asked without creating or changing anything, so that a
// dry run can report what the real write would meet.
#pragma once

#include <string>

#include "platform/error_code.h"
#include "platform/folder.h"

namespace orva::platform {

// The error ReplaceFileWhole(file, ...) would give before writing a byte, or 0: a folder or a
// device in the file's place, a read-only file, a missing folder, a folder that may not take the
// new file or the move over the old one, another user's link or file in a sticky shared folder, a
// temporary name too long for the folder. Nothing is created, opened for writing, or changed. What
// only shows while writing (a full disk) cannot be foreseen.
ErrorCode ProbeReplaceFile(const std::string& name);
ErrorCode ProbeReplaceFile(const FileAt& file);

}  // namespace orva::platform
