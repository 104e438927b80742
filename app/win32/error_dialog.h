// The error dialog on Win32: an error-type message box of our own with the buttons OK (the
// default, also what Escape and the close box do) and Abort. The system's message box has no
// OK/Abort pair, and a dialog of our own behaves the same on every Windows version.
#pragma once

#include "platform/windows_api.h"

#include <string>

#include "error_dialog_text.h"

namespace orva {

// Shows `text` under the caption `caption` (both UTF-8), owned by `owner` (may be null), and
// waits for the answer.
ErrorAnswer ShowErrorMessageBox(HWND owner, const std::string& caption, const std::string& text);

}  // namespace orva
