// The error dialog on Win32: an error-type task dialog with the buttons OK (the default, also
// what Escape does) and Abort.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace orva {

enum class ErrorAnswer { kOk, kAbort };

// Shows `text` under the caption `caption` (both UTF-8), owned by `owner` (may be null), and
// waits for the answer.
ErrorAnswer ShowErrorMessageBox(HWND owner, const std::string& caption, const std::string& text);

}  // namespace orva
