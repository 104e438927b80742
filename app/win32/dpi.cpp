/*
 * Answers the Win32 front end's questions about display density: the density of a window, the
 * outer size for a client area and the message font. The density-aware user32 functions are looked
 * up at run time, because a direct import would keep the program from starting on a Windows
 * version without them. Where one is absent or fails, older calls take over. Function-local
 * statics keep the looked-up pointers, so each look-up runs once.
 */
#include "dpi.h"

namespace orva::win32 {
namespace {

template <class Function>
Function User32Function(const char* name) {
  // GetModuleHandleW adds no reference, so there is nothing to free. Callers must test the result
  // for null.
  HMODULE user32 = ::GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(user32, name)));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetDpiForSystemFunction = UINT(WINAPI*)();
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using SystemParametersInfoForDpiFunction = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);

}  // namespace

UINT SystemDpi() {
  static const auto get_dpi_for_system = User32Function<GetDpiForSystemFunction>("GetDpiForSystem");
  if (get_dpi_for_system != nullptr) {
    if (const UINT dpi = get_dpi_for_system(); dpi != 0) return dpi;
  }
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
  if (screen != nullptr) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : kDesignDpi;
}

UINT DpiForWindow(HWND window) {
  static const auto get_dpi_for_window = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
  if (get_dpi_for_window != nullptr && window != nullptr) {
    if (const UINT dpi = get_dpi_for_window(window); dpi != 0) return dpi;
  }
  return SystemDpi();
}

SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD ex_style, UINT dpi) {
  static const auto adjust_for_dpi =
      User32Function<AdjustWindowRectExForDpiFunction>("AdjustWindowRectExForDpi");
  RECT frame = {0, 0, client.cx, client.cy};
  if (adjust_for_dpi == nullptr || !adjust_for_dpi(&frame, style, FALSE, ex_style, dpi)) {
    // The failed call may have altered the rectangle, so it starts afresh.
    frame = {0, 0, client.cx, client.cy};
    ::AdjustWindowRectEx(&frame, style, FALSE, ex_style);
  }
  // The frame grows outwards from 0, 0: a 300 by 200 client with edges at -8, -31, 308 and 208
  // gives 316 by 239.
  return {frame.right - frame.left, frame.bottom - frame.top};
}

HFONT CreateMessageFont(UINT dpi) {
  static const auto parameters_for_dpi =
      User32Function<SystemParametersInfoForDpiFunction>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  if (parameters_for_dpi != nullptr &&
      parameters_for_dpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    return ::CreateFontIndirectW(&metrics.lfMessageFont);
  }
  // The system's font is made for the system density: scale it to the window's.
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    // A height of -12 at system density 96 becomes -18 for 144; the minus sign, which marks a
    // character height, survives the scaling.
    metrics.lfMessageFont.lfHeight = ::MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi),
                                              static_cast<int>(SystemDpi()));
    return ::CreateFontIndirectW(&metrics.lfMessageFont);
  }
  return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace orva::win32
