// The file layer's errors: native error numbers, the layer's errors of its own beside them, and
// their texts. One implementation per platform (file_system_posix.cpp, file_system_windows.cpp,
// with the errors that carry a detail in error_details.cpp).
#pragma once

#include <string>

namespace orva::platform {

// A native error number: errno on POSIX, GetLastError() on Windows. 0 means success.
using ErrorCode = int;

// Bit 29 marks the layer's errors of its own ("not a regular file"): Windows leaves that range to
// applications and no errno value reaches it, so no system error has their numbers.
inline constexpr ErrorCode kOwnErrorBit = 0x20000000;

// The system's own text for an error number (strerror, FormatMessageW), and ours for the one
// error of our own below.
std::string ErrorText(ErrorCode code);

// A name that stands for a pipe, a device or another thing that is not a plain disk file, which
// is neither read (it may never end) nor replaced. Its text is "not a regular file".
ErrorCode NotRegularFileError();

// The platform's "file too large" error, which ReadWholeFile gives for a file over its limit; a
// writer refuses with it what a reader would then refuse.
ErrorCode FileTooLargeError();

// Another user's file in a folder that others may write to and that keeps its files to their
// owners (a sticky folder such as /tmp): a file of neither the user nor the folder's owner, which
// its owner can rewrite after the tool wrote it, as the kernel's protected_regular rule sees it.
// Its text names the owner (the user's name, or "uid N" when there is none).
ErrorCode OtherUsersFileError(unsigned long long owner);

// The system's error beneath `code`: `code` itself for an error of the system; for an error of
// our own that stands on one (a folder that refuses a new file names the folder and keeps the
// system's reason), that one; 0 for one that stands on none.
ErrorCode SystemError(ErrorCode code);

// A folder or file that a walk found, or that a write checked before it began, and that is no
// longer there as it was found: moved, or replaced by another or by a link. Its text is "moved or
// replaced since it was found".
ErrorCode ChangedSinceFoundError();

// A link that leads out of the folder a walk was given. Its text is "a link that leads out of
// the folder named".
ErrorCode LinkLeadsOutError();

// True for the error of a name that something already stands at, also a new file's name that
// another program took while the write went on ("created by another program meanwhile").
bool IsNameTaken(ErrorCode code);

}  // namespace orva::platform
