// The channel on Windows: a hidden top-level window of our own class, titled with the channel
// name. FindWindowW compares titles without regard to case and sees the current desktop only,
// which gives the one-copy-per-desktop rule. A session-local mutex makes look-up and opening one
// step, so two copies started at the same instant cannot both open the channel.
#include "platform/wide_text_windows.h"
#include "platform/windows_api.h"

#include <string>

#include "errors.h"
#include "unique_instance.h"

namespace orva::platform {
namespace {

// The same in every copy: the look-up asks for this class and the channel name.
constexpr wchar_t kChannelWindowClass[] = L"TOrvaDemoConfigInstanceChannel";

// Held (never destroyed) until the process ends; the system removes it then, however it ends.
HWND channel_window = nullptr;

// How long a copy waits for another one that is in the middle of the same check.
constexpr DWORD kCheckLockTimeoutMs = 10000;

// "Local\" and the channel name in lower case, so names that differ only in case share the lock
// as they share the channel; a backslash is not allowed in the rest of a kernel object's name.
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

LRESULT CALLBACK ChannelWindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  // Nobody sends anything: a later copy only looks the window up.
  return ::DefWindowProcW(window, message, w_param, l_param);
}

bool RegisterChannelWindowClass(HINSTANCE instance) {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = ChannelWindowProc;
  window_class.hInstance = instance;
  window_class.lpszClassName = kChannelWindowClass;
  return ::RegisterClassExW(&window_class) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

bool InstanceChannelIsOpen() { return channel_window != nullptr; }

ChannelOpening OpenInstanceChannel(const std::string& name) {
  std::wstring wide_name;
  // Refused, not guessed at: a guess could be the channel of another program.
  if (WideName(name, wide_name) != 0) throw Error("Failed to create message window " + name);

  CheckLock lock(CheckLockName(wide_name));
  if (::FindWindowW(kChannelWindowClass, wide_name.c_str()) != nullptr) {
    return ChannelOpening::kOtherCopyRuns;
  }
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  if (!RegisterChannelWindowClass(instance)) {
    throw Error("Failed to register message window class");
  }
  // Top-level (a message-only window could not be found by FindWindowW), zero size, never shown.
  channel_window = ::CreateWindowExW(WS_EX_TOOLWINDOW, kChannelWindowClass, wide_name.c_str(),
                                     WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (channel_window == nullptr) throw Error("Failed to create message window " + name);
  return ChannelOpening::kOpened;
}

}  // namespace orva::platform
