// Screen density for the Win32 window. The per-monitor calls exist only from Windows 10 on, so
// they are looked up at run time; older systems get the system density.
#pragma once

#include "platform/windows_api.h"

namespace orva::win32 {

inline constexpr int kDesignDpi = 96;

// `pixels` at 96 DPI scaled to `dpi`.
inline int Scale(int pixels, UINT dpi) {
  return ::MulDiv(pixels, static_cast<int>(dpi), kDesignDpi);
}

// The density of the monitor that shows `window`, else the system's.
UINT DpiForWindow(HWND window);

// The system's density (the primary monitor's for a window not created yet).
UINT SystemDpi();

// The outer size of a window of `style`/`ex_style` whose client area is `client`, at `dpi`.
SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD ex_style, UINT dpi);

// The message font of the system at `dpi`; the caller deletes it.
HFONT CreateMessageFont(UINT dpi);

}  // namespace orva::win32
