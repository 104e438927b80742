#include "error_dialog.h"

#include <commctrl.h>

#include "wide_text.h"

namespace orva {
namespace {

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// Only the version 6 common controls (which the manifest asks for) have task dialogs.
TaskDialogIndirectFunction TaskDialogIndirectOfSystem() {
  HMODULE comctl32 = ::GetModuleHandleW(L"comctl32.dll");
  if (comctl32 == nullptr) return nullptr;
  return reinterpret_cast<TaskDialogIndirectFunction>(
      reinterpret_cast<void*>(::GetProcAddress(comctl32, "TaskDialogIndirect")));
}

}  // namespace

ErrorAnswer ShowErrorMessageBox(HWND owner, const std::string& caption, const std::string& text) {
  const std::wstring wide_caption = win32::Widen(caption);
  const std::wstring wide_text = win32::Widen(text);
  if (const auto task_dialog_indirect = TaskDialogIndirectOfSystem()) {
    const TASKDIALOG_BUTTON abort_button = {IDABORT, L"Abort"};
    TASKDIALOGCONFIG config = {};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    // Escape and the close box count as OK.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pButtons = &abort_button;
    config.cButtons = 1;
    config.nDefaultButton = IDOK;
    config.pszWindowTitle = wide_caption.c_str();
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszContent = wide_text.c_str();
    int button = IDOK;
    if (SUCCEEDED(task_dialog_indirect(&config, &button, nullptr, nullptr))) {
      return button == IDABORT ? ErrorAnswer::kAbort : ErrorAnswer::kOk;
    }
  }
  // Without task dialogs the message is still shown; the answer is OK.
  ::MessageBoxW(owner, wide_text.c_str(), wide_caption.c_str(), MB_OK | MB_ICONERROR);
  return ErrorAnswer::kOk;
}

}  // namespace orva
