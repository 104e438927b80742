#include "unit1.h"

#include <commctrl.h>

#include <string>

#include "dpi.h"
#include "errors.h"
#include "platform/error_code.h"
#include "platform/last_error_windows.h"

namespace orva {
namespace {

constexpr wchar_t kWindowClass[] = L"TForm1";
constexpr wchar_t kCaption[] = L"ORVA Demo Project Configuration Conversion Tool";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD kWindowExStyle = 0;

// Control identifiers. 1 and 2 are what Enter and Escape send to a window without default and
// cancel buttons, so no control may use them.
enum ControlId : int {
  kValueListEditor1Id = 100,
  kButton1Id,
  kButton2Id,
  kButton3Id,
  kStatusBar1Id,
};

// Sizes and places at 96 DPI.
constexpr int kMargin = 2;
constexpr int kGridTop = 2;
constexpr int kGridHeight = 196;
constexpr int kButton1Top = 200;
constexpr int kButton2Top = 227;
constexpr int kButton3Top = 254;
constexpr int kButtonHeight = 25;
constexpr int kStatusBarTop = 281;

void RegisterWindowClass(HINSTANCE instance, HICON icon, HICON small_icon, WNDPROC procedure) {
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  window_class.hIcon = icon;
  window_class.hIconSm = small_icon;
  window_class.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kWindowClass;
  if (::RegisterClassExW(&window_class) == 0 && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    throw Error(platform::ErrorText(platform::LastError()));
  }
}

}  // namespace

TForm1::TForm1() {
  TApplication* application = TApplication::Instance();
  HINSTANCE instance = application != nullptr ? application->ModuleHandle() : nullptr;
  if (instance == nullptr) instance = ::GetModuleHandleW(nullptr);
  RegisterWindowClass(instance, application != nullptr ? application->Icon() : nullptr,
                      application != nullptr ? application->SmallIcon() : nullptr, WindowProc);

  dpi_ = win32::SystemDpi();
  const SIZE size = DesignWindowSize();
  window_ = ::CreateWindowExW(kWindowExStyle, kWindowClass, kCaption, kWindowStyle, CW_USEDEFAULT,
                              CW_USEDEFAULT, size.cx, size.cy, nullptr, nullptr, instance, this);
  if (window_ == nullptr) {
    throw Error(platform::ErrorText(platform::LastError()));
  }
  // The monitor the window lands on may have another density than the system's.
  dpi_ = win32::DpiForWindow(window_);
  ApplyDesignSize();

  // The form's order: ValueListEditor1, Button1, Button2, StatusBar1, Button3; the creation
  // order is also the tab order (the status bar takes no focus).
  ValueListEditor1 = std::make_unique<TValueListEditor>(window_, kValueListEditor1Id);
  ValueListEditor1->SetTable(Grid());
  Button1 = CreateButton(L"Read Configuration From Your ORVA Project", kButton1Id);
  Button2 = CreateButton(L"Write Configuration To ORVA Demo Project", kButton2Id);
  CreateStatusBar1();
  Button3 = CreateButton(L"Exit The Program", kButton3Id);
  if (ValueListEditor1->Handle() == nullptr || Button1 == nullptr || Button2 == nullptr ||
      StatusBar1 == nullptr || Button3 == nullptr) {
    throw Error(platform::ErrorText(platform::LastError()));
  }
  ApplyFont();
  LayOut();

  // The components without a face of their own, in the same order.
  OpenDialog1 = std::make_unique<TOpenDialog>(DialogSettings(), window_);
  CreateIniPropStorage1();
  CreateUniqueInstance1();
}

TForm1::~TForm1() {
  ValueListEditor1.reset();
  if (window_ != nullptr) {
    ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    ::DestroyWindow(window_);
  }
  if (font_ != nullptr) ::DeleteObject(font_);
}

HWND TForm1::CreateButton(const wchar_t* text, int control_id) {
  // Plain push buttons: no default button, no accelerator.
  return ::CreateWindowExW(0, WC_BUTTONW, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
                           0, 0, 0, 0, window_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)),
                           ::GetModuleHandleW(nullptr), nullptr);
}

void TForm1::CreateStatusBar1() {
  // Placed by LayOut like every other control, at the height of the design.
  StatusBar1 = ::CreateWindowExW(
      0, STATUSCLASSNAMEW, L"",
      WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP | CCS_NORESIZE | CCS_NOPARENTALIGN, 0, 0, 0, 0,
      window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kStatusBar1Id)),
      ::GetModuleHandleW(nullptr), nullptr);
  // One panel; being the last, it reaches the bar's right end.
  int panel_right_edges[] = {-1};
  ::SendMessageW(StatusBar1, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(panel_right_edges));
  ::SendMessageW(StatusBar1, SB_SETTEXTW, 0,
                 reinterpret_cast<LPARAM>(L"Developed with CodeTyphon"));
}

SIZE TForm1::DesignWindowSize() const {
  return win32::WindowSizeForClient(
      {win32::Scale(kClientWidth, dpi_), win32::Scale(kClientHeight, dpi_)}, kWindowStyle,
      kWindowExStyle, dpi_);
}

void TForm1::ApplyDesignSize() {
  const SIZE size = DesignWindowSize();
  ::SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::ApplyFont() {
  HFONT old_font = font_;
  font_ = win32::CreateMessageFont(dpi_);
  if (ValueListEditor1) ValueListEditor1->SetFont(font_);
  for (HWND control : {Button1, Button2, Button3, StatusBar1}) {
    if (control != nullptr) {
      ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    }
  }
  if (old_font != nullptr) ::DeleteObject(old_font);
}

void TForm1::LayOut() {
  if (!ValueListEditor1) return;
  RECT client;
  ::GetClientRect(window_, &client);
  const auto s = [this](int pixels) { return win32::Scale(pixels, dpi_); };
  const int width = client.right - client.left;
  const int inner_width = width - 2 * s(kMargin);
  ValueListEditor1->SetBounds(
      {s(kMargin), s(kGridTop), s(kMargin) + inner_width, s(kGridTop) + s(kGridHeight)}, dpi_);
  ::MoveWindow(Button1, s(kMargin), s(kButton1Top), inner_width, s(kButtonHeight), TRUE);
  ::MoveWindow(Button2, s(kMargin), s(kButton2Top), inner_width, s(kButtonHeight), TRUE);
  ::MoveWindow(Button3, s(kMargin), s(kButton3Top), inner_width, s(kButtonHeight), TRUE);
  ::MoveWindow(StatusBar1, 0, s(kStatusBarTop), width, s(kClientHeight) - s(kStatusBarTop), TRUE);
}

bool TForm1::RunOpenDialog() { return OpenDialog1->Execute(); }

void TForm1::CloseWindow() { ::SendMessageW(window_, WM_CLOSE, 0, 0); }

void TForm1::TerminateApplication() {
  if (TApplication* application = TApplication::Instance()) application->Terminate();
}

LRESULT CALLBACK TForm1::WindowProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<const CREATESTRUCTW*>(l_param);
    auto* form = static_cast<TForm1*>(create->lpCreateParams);
    form->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return ::DefWindowProcW(window, message, w_param, l_param);
  // The one place where an error of any handler of the window is caught and reported.
  LRESULT result = 0;
  TApplication::Dispatch([&] { result = form->HandleMessage(message, w_param, l_param); });
  return result;
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM w_param, LPARAM l_param) {
  switch (message) {
    case WM_COMMAND:
      if (HIWORD(w_param) == BN_CLICKED && l_param != 0) {
        switch (LOWORD(w_param)) {
          case kButton1Id:
            Button1Click();
            return 0;
          case kButton2Id:
            Button2Click();
            return 0;
          case kButton3Id:
            Button3Click();
            return 0;
          default:
            break;
        }
      }
      // Enter and Escape (IDOK, IDCANCEL without a control) mean nothing to this window.
      return 0;
    case WM_NOTIFY: {
      // The grid draws its own current cell and lines.
      LRESULT answer = 0;
      if (ValueListEditor1 &&
          ValueListEditor1->Notify(*reinterpret_cast<const NMHDR*>(l_param), answer)) {
        return answer;
      }
      break;
    }
    case DM_GETDEFID: {
      // Enter clicks the button that has the focus, and nothing else.
      HWND focus = ::GetFocus();
      if (focus == Button1 || focus == Button2 || focus == Button3) {
        return MAKELRESULT(::GetDlgCtrlID(focus), DC_HASDEFID);
      }
      return 0;
    }
    case WM_CLOSE:
      // The close box, the system menu, Alt+F4 and Button3 all come here. When the close
      // sequence fails, its error is reported and the window stays open.
      CloseRequested();
      return 0;
    case WM_GETMINMAXINFO: {
      // The client height is fixed and the width is at least the design's; no maximum width.
      auto* limits = reinterpret_cast<MINMAXINFO*>(l_param);
      const SIZE size = DesignWindowSize();
      limits->ptMinTrackSize.x = size.cx;
      limits->ptMinTrackSize.y = size.cy;
      limits->ptMaxTrackSize.y = size.cy;
      limits->ptMaxSize.y = size.cy;
      return 0;
    }
    case WM_SIZE:
      LayOut();
      return 0;
    case WM_DPICHANGED: {
      // The window moved to a monitor of another density: the system's new place, but the
      // design's client height at the new density.
      dpi_ = HIWORD(w_param);
      const auto* suggested = reinterpret_cast<const RECT*>(l_param);
      const SIZE size = DesignWindowSize();
      const int width = suggested->right - suggested->left;
      ::SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                     width > size.cx ? width : size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
      ApplyFont();
      LayOut();
      return 0;
    }
    case WM_SETTINGCHANGE:
      // A new system font: the controls take it, and the grid measures its keys in it.
      if (w_param == SPI_SETNONCLIENTMETRICS) {
        ApplyFont();
        LayOut();
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(w_param) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(window_, focus)) focused_control_ = focus;
      }
      break;
    case WM_SETFOCUS:
      // The window itself takes no input: the focus goes back to its control, first the grid.
      if (focused_control_ != nullptr && ::IsWindow(focused_control_)) {
        ::SetFocus(focused_control_);
      } else if (ValueListEditor1) {
        ::SetFocus(ValueListEditor1->Handle());
      }
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, w_param, l_param);
}

}  // namespace orva
