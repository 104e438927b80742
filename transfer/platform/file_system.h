// The small file layer every module writes and reads files through. One implementation per
// platform (file_system_posix.cpp, file_system_windows.cpp); names are UTF-8 on every platform.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orva::platform {

// A native error number: errno on POSIX, GetLastError() on Windows. 0 means success.
using ErrorCode = int;

// The largest file ReadWholeFile accepts; a larger one fails with the platform's
// "file too large" error instead of exhausting memory. Real project files are a few hundred
// KiB; the cap also bounds a loaded document, which for a file made of nothing but empty
// elements can take about ten times the file's size.
inline constexpr std::size_t kMaxReadSize = std::size_t{128} << 20;

// The system's own text for an error number (strerror, FormatMessageW).
std::string ErrorText(ErrorCode code);

// The error a write reports when the disk took fewer bytes than asked (ENOSPC, ERROR_DISK_FULL).
ErrorCode DiskFullError();

// True when `name` is an existing file; a folder of that name does not count.
bool IsExistingFile(const std::string& name);

// Reads the whole file into `bytes`; a file larger than `max_size` fails with the "file too
// large" error. While it reads, other programs may read the file but not write it (where the
// platform can say so).
ErrorCode ReadWholeFile(const std::string& name, std::string& bytes,
                        std::size_t max_size = kMaxReadSize);

// Replaces the file `name` whole with `bytes`: a new file is written beside it, flushed to disk,
// then moved over the old one, so `name` always holds either its old or its new content. The old
// file's permissions are kept and a symbolic link keeps pointing at the rewritten file. A
// read-only file (no write permission for anyone, like the Windows read-only attribute) and a
// folder of that name are refused with an access error and stay as they are.
ErrorCode ReplaceFileWhole(const std::string& name, std::string_view bytes);

// The full file name of the running executable.
std::string ExecutableFileName();

// The process's working directory, and a way to change it (for the open-file dialog, which
// works in its initial folder and then puts the old one back).
std::string CurrentDirectory();
ErrorCode SetCurrentDirectory(const std::string& folder);

}  // namespace orva::platform
