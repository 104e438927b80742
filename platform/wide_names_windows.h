// What every Win32 file of the platform layer needs around a UTF-16 file name: a handle that is
// closed on every path, the full name, and the name a link stands for.
#pragma once

#include <string>

#include "platform/error_code.h"
#include "platform/last_error_windows.h"
#include "platform/windows_api.h"

namespace orva::platform {

// Closes a handle on every path.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  // Closes now and reports the close's own error.
  ErrorCode Close() {
    HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) ? 0 : LastError();
  }

 private:
  HANDLE handle_;
};

// The full name, resolved as the system itself resolves it (current folder, "." and "..").
ErrorCode FullWideName(std::wstring& name);

// The name that the open file `file` (opened as `name`) finally has: a symbolic link's or a
// junction's target; `name` itself when the system cannot tell.
std::wstring FinalWideName(HANDLE file, const std::wstring& name);

// Wine shows a Unix symbolic link as the very file it stands for, without the mark of a link; the
// name the system finally gives the open file tells the two apart.
// True when the open `file`, opened by the full name `name`, is known to be the file of that very
// name: its final name is its folder's final name and its own last part.
bool IsFileOfItsName(HANDLE file, const std::wstring& name);
// True when `name` is known to open another file than the one of its own name, a link the system
// does not report; false when it is not, or when that cannot be told.
bool IsUnreportedLink(const std::wstring& name);

}  // namespace orva::platform
