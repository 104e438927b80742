// Name rules that differ between platforms, written as pure functions so that the rules of both
// platforms can be tested on either. `native` names the rules of the platform we run on.
#pragma once

#include <string>

#include "errors.h"

namespace orva::path_rules {

// Bit 29 marks the platform layer's errors of its own ("not a regular file"): Windows leaves that
// range to applications and no errno value reaches it, so no system error has their numbers.
inline constexpr int kOwnErrorBit = 0x20000000;

namespace posix {
// Only "/" separates folders; a backslash or colon is an ordinary character of a file name.
bool IsSeparator(char c);
// "file://" + an absolute name ("file:///a/b"), "file:" + a relative one, percent-escaped.
std::string FileUri(const std::string& name);
// The demo's local.properties one folder above the project file's folder: F +
// "/../local.properties", F being the folder part without its last "/" (empty for a file at the
// root or a bare name).
std::string SdkLocationFilePath(const std::string& project_file_name);
// An errno value as an input/output error code (kAccessDenied, kDiskFull, ...); kNone for any
// other, whose number would mean something else in the table.
InOutErrorCode InOutCode(int error);
}  // namespace posix

namespace windows {
// "\", "/" and ":" all end a folder part.
bool IsSeparator(char c);
// "file:///" before a drive-letter name, "file://" before a "\\server" name, backslashes
// turned into slashes, percent-escaped.
std::string FileUri(const std::string& name);
// F + "\..\local.properties"; F keeps its separator only at a drive root or after another one.
std::string SdkLocationFilePath(const std::string& project_file_name);
// A Win32 error number as an input/output error code; other errors keep their number, except
// those the table gives another meaning and errors of our own, which get kNone.
InOutErrorCode InOutCode(int error);
}  // namespace windows

#ifdef _WIN32
namespace native = windows;
#else
namespace native = posix;
#endif

// The folder part of a file name up to and including its last separator ("" when it has
// none): the program folder the open-file dialog starts in.
std::string FolderWithSeparator(const std::string& file_name);

}  // namespace orva::path_rules
