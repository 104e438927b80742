#include "application.h"

#include <commctrl.h>

#include <cstdio>

namespace orva {

TApplication* TApplication::instance_ = nullptr;

TApplication::TApplication(HINSTANCE instance) : module_(instance) {
  instance_ = this;
  INITCOMMONCONTROLSEX controls = {sizeof controls,
                                   ICC_LISTVIEW_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  icon_ = static_cast<HICON>(
      ::LoadImageW(instance, L"MAINICON", IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
  small_icon_ = static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                ::GetSystemMetrics(SM_CXSMICON),
                                                ::GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  error_dialog_ = [this](const std::string& caption, const std::string& text) {
    return ShowErrorMessageBox(MainWindow(), caption, text);
  };
}

TApplication::~TApplication() {
  // The window's procedure still runs while it is destroyed, so it goes while the application
  // object is still known.
  DeleteMainForm();
  instance_ = nullptr;
}

ApplicationLogic::ErrorAnswer TApplication::AskErrorDialog(const std::string& caption,
                                                           const std::string& text) {
  return error_dialog_(caption, text);
}

void TApplication::ShowMainFormCentred() {
  // Centred on the work area of the monitor the window was made for.
  HWND window = MainWindow();
  RECT frame;
  ::GetWindowRect(window, &frame);
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& area = monitor.rcWork;
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  ::SetWindowPos(window, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::ShowWindow(window, SW_SHOWNORMAL);
  ::UpdateWindow(window);
}

void TApplication::RunLoop() {
  while (ProcessMessages(false)) ::WaitMessage();
}

void TApplication::ProcessPendingOnce() { ProcessMessages(true); }

bool TApplication::ProcessMessages(bool once) {
  // A stopped copy's single round takes at most this many, so handlers that keep posting
  // cannot hold it; the running loop takes all, since WaitMessage would not see those left.
  constexpr int kMaxMessagesOnce = 10000;
  MSG message;
  for (int taken = 0; (once ? taken < kMaxMessagesOnce : !Terminated()) &&
                      ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE);
       ++taken) {
    if (message.message == WM_QUIT) {
      Terminate();
      break;
    }
    // Tab and the arrow keys move between the controls as in a dialog.
    HWND window = MainWindow();
    if (window != nullptr && ::IsDialogMessageW(window, &message)) continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return !Terminated();
}

void TApplication::EndProcess() {
  // Leave from inside the message that failed without unwinding back into the system; the files
  // are already complete (every write replaces its file whole) and the system removes the
  // windows, the single-instance channel among them.
  std::fflush(nullptr);
  ::ExitProcess(0);
}

}  // namespace orva
