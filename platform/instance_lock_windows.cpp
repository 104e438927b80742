#include "platform/instance_lock.h"

#include "platform/last_error_windows.h"
#include "platform/wide_text_windows.h"
#include "platform/windows_api.h"

namespace orva::platform {
namespace {

// Held (never destroyed) until the process ends; the system removes it then, however it ends.
HWND mark_window = nullptr;

// How long a copy waits for another one that is in the middle of the same check.
constexpr DWORD kCheckLockTimeoutMs = 10000;

// "Local\" and the title in lower case, so titles that differ only in case share the lock as they
// share the mark; a backslash is not allowed in the rest of a kernel object's name.
std::wstring CheckLockName(std::wstring name) {
  if (!name.empty()) ::CharLowerBuffW(name.data(), static_cast<DWORD>(name.size()));
  for (wchar_t& c : name) {
    if (c == L'\\') c = L'/';
  }
  return L"Local\\" + name;
}

// Holds the check's mutex while it exists. Without a mutex the check still runs, in two steps.
class CheckLock {
 public:
  explicit CheckLock(const std::wstring& name)
      : mutex_(::CreateMutexW(nullptr, FALSE, name.c_str())) {
    if (mutex_ == nullptr) return;
    const DWORD waited = ::WaitForSingleObject(mutex_, kCheckLockTimeoutMs);
    // An abandoned mutex (its holder died) is ours now all the same.
    owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }
  CheckLock(const CheckLock&) = delete;
  CheckLock& operator=(const CheckLock&) = delete;
  ~CheckLock() {
    if (owned_) ::ReleaseMutex(mutex_);
    if (mutex_ != nullptr) ::CloseHandle(mutex_);
  }

 private:
  HANDLE mutex_;
  bool owned_ = false;
};

LRESULT CALLBACK MarkWindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  // Nobody sends anything: a later copy only looks the window up.
  return ::DefWindowProcW(window, message, w_param, l_param);
}

ErrorCode RegisterMarkWindowClass(HINSTANCE instance, const std::wstring& window_class) {
  WNDCLASSEXW description = {};
  description.cbSize = sizeof description;
  description.lpfnWndProc = MarkWindowProc;
  description.hInstance = instance;
  description.lpszClassName = window_class.c_str();
  if (::RegisterClassExW(&description) != 0) return 0;
  const ErrorCode code = LastError();
  if (code == ERROR_CLASS_ALREADY_EXISTS) return 0;
  return code != 0 ? code : ERROR_INVALID_HANDLE;
}

}  // namespace

ErrorCode TakeWindowMark(const std::wstring& window_class, const std::string& title,
                         bool& held_elsewhere, WindowMarkStep& step) {
  held_elsewhere = false;
  std::wstring wide_title;
  step = WindowMarkStep::kName;
  if (ErrorCode code = WideName(title, wide_title)) return code;

  CheckLock lock(CheckLockName(wide_title));
  if (::FindWindowW(window_class.c_str(), wide_title.c_str()) != nullptr) {
    held_elsewhere = true;
    return 0;
  }
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  step = WindowMarkStep::kClass;
  if (ErrorCode code = RegisterMarkWindowClass(instance, window_class)) return code;
  // Top-level (a message-only window could not be found by FindWindowW), zero size, never shown.
  step = WindowMarkStep::kWindow;
  mark_window = ::CreateWindowExW(WS_EX_TOOLWINDOW, window_class.c_str(), wide_title.c_str(),
                                  WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (mark_window == nullptr) {
    const ErrorCode code = LastError();
    return code != 0 ? code : ERROR_INVALID_HANDLE;
  }
  return 0;
}

bool WindowMarkIsHeld() { return mark_window != nullptr; }

}  // namespace orva::platform
