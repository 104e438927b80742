// The process's own names: its executable, its working folder, and names taken from that folder.
// One implementation per platform (file_system_posix.cpp, file_system_windows.cpp); names are
// UTF-8 on every platform.
#pragma once

#include <string>

#include "platform/error_code.h"

namespace orva::platform {

// The full file name of the running executable.
std::string ExecutableFileName();

// The process's working directory, and a way to change it (for the open-file dialog, which
// works in its initial folder and then puts the old one back).
std::string CurrentDirectory();
ErrorCode SetCurrentDirectory(const std::string& folder);

// `name` as a full file name, a relative one taken from the current folder now, so that it names
// the same file after the current folder changes. "" when the current folder is gone.
std::string FullFileName(const std::string& name);

}  // namespace orva::platform
