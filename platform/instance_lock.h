// The mark a running copy of a program holds so that another copy can see it: taking it is the
// look-up and the taking in one step, and the system drops it when the process ends, however it
// ends. On POSIX a lock file held with flock(); on Windows a hidden top-level window.
#pragma once

#include <string>

#include "platform/error_code.h"

namespace orva::platform {

#ifdef _WIN32

// Where taking the window mark failed, for the caller's message.
enum class WindowMarkStep { kName, kClass, kWindow };

// Looks for a top-level window of the class `window_class` titled `title` on this desktop
// (FindWindowW compares titles without regard to case and sees the current desktop only) and
// makes one, hidden and never destroyed, when there is none. A session-local mutex named after the
// title, in lower case, makes the look-up and the making one step, so two copies started at the
// same instant cannot both make it. `held_elsewhere` tells that another process has it; on a
// failure `step` tells what failed: a title with no UTF-16 form (refused, not guessed at: a guess
// could be another program's mark), the window class, or the window.
ErrorCode TakeWindowMark(const std::wstring& window_class, const std::string& title,
                         bool& held_elsewhere, WindowMarkStep& step);

// True once this process holds a window mark.
bool WindowMarkIsHeld();

#else

// The user's home folder: $HOME, else the one the password database gives; "" when neither is an
// absolute name.
std::string HomeFolder();

// True when `folder` is an existing folder (not a link) of the user's that only they may enter:
// owned by them, with mode 0700.
bool IsPrivateFolder(const std::string& folder);

// Makes the folder `folder` (one level, readable only by the user) unless it exists.
ErrorCode MakeFolder(const std::string& folder);

// MakeFolder, and then `folder` must be a folder (not a link) of the user's that no one else may
// write into; one that is not gives an error of its own ("it belongs to another user or others
// may write into it").
ErrorCode MakeOwnFolder(const std::string& folder);

// Opens the lock file `file` (made readable by the user only if need be; a link there is refused)
// and takes its exclusive lock without waiting. `held_elsewhere` tells that another process holds
// it. Once taken the lock is held until the process ends.
ErrorCode TakeLockFile(const std::string& file, bool& held_elsewhere);

// True once this process holds a lock file.
bool LockFileIsHeld();

#endif

}  // namespace orva::platform
