// orva-window-probe: finds the tool's window from another process and drives it the way a user
// would, for the smoke test under Wine. Every wait is bounded; exit code 0 means the step did
// what was asked and every check held, 1 a failed check or a timeout, 2 a wrong command line.
//
//   wait-window CAPTION TIMEOUT_MS       a visible main window with that caption appears
//   count-windows CAPTION                prints how many visible main windows have that caption
//   check-layout CAPTION [DPI]           client area, controls, columns and tab order: the
//                                        design at 96 DPI, scaled to DPI (default 96)
//   check-sizing CAPTION                 height fixed, width at least the design's, no maximum
//   show-grid CAPTION                    prints the grid's title row and rows as the user sees
//                                        them ("row N: key|value")
//   try-to-edit-grid CAPTION             drags the column divider, double-clicks, types: the
//                                        key column keeps its width and no editor opens
//   current-cell CAPTION COL,ROW [KEY...]
//                                        presses the keys (left, right, up, down, home, end) or
//                                        clicks (click:COL,ROW) in the grid, then reads from the
//                                        screen which cell is drawn as current: exactly COL,ROW;
//                                        and nothing is drawn under row 7
//   click CAPTION BUTTON_TEXT            presses a button of the window
//   close CAPTION                        asks the window to close, like its close box
//   open-dialog PATH TIMEOUT_MS          fills the open-file dialog with PATH and presses OK;
//                                        prints the name and file type it proposed first
//   error-dialog CAPTION ok|abort|escape TIMEOUT_MS
//                                        prints the error dialog's texts and answers it
//   wait-gone CAPTION TIMEOUT_MS         no window with that caption is left
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// after windows.h, which they build on
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kMainWindowClass[] = L"TForm1";
constexpr wchar_t kDialogClass[] = L"#32770";
constexpr wchar_t kOpenDialogTitle[] = L"Open existing file";
constexpr DWORD kPollMs = 50;

// File name box of the Explorer-style dialog: a combo box (cmb13) or an edit (edt1).
constexpr int kFileNameCombo = 0x47C;
constexpr int kFileNameEdit = 0x480;
// Its file type box (cmb1).
constexpr int kFileTypeCombo = 0x470;

void Print(const std::wstring& text) {
  const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(needed > 0 ? needed : 0), '\0');
  if (needed > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(),
                          needed, nullptr, nullptr);
  }
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool failed = false;

void Check(bool condition, const std::wstring& what) {
  Print((condition ? L"ok   " : L"FAIL ") + what);
  if (!condition) failed = true;
}

std::wstring Text(HWND window) {
  wchar_t buffer[4096];
  // WM_GETTEXT crosses processes (GetWindowText does not for other processes' controls).
  const LRESULT length =
      ::SendMessageTimeoutW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer),
                            SMTO_ABORTIFHUNG, 2000, nullptr);
  buffer[std::size(buffer) - 1] = L'\0';
  return length > 0 ? std::wstring(buffer) : std::wstring(buffer[0] != L'\0' ? buffer : L"");
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

std::vector<HWND> TopLevelWindows(const wchar_t* class_name, const std::wstring& caption,
                                  bool visible_only) {
  struct Search {
    const wchar_t* class_name;
    const std::wstring* caption;
    bool visible_only;
    std::vector<HWND> found;
  } search{class_name, &caption, visible_only, {}};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (s->visible_only && !::IsWindowVisible(window)) return TRUE;
        if (ClassOf(window) != s->class_name) return TRUE;
        wchar_t title[512] = {};
        ::GetWindowTextW(window, title, static_cast<int>(std::size(title)));
        if (*s->caption == title) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Polls `find` until it gives a window or the time is up.
HWND WaitFor(const std::function<HWND()>& find, DWORD timeout_ms) {
  const ULONGLONG end = ::GetTickCount64() + timeout_ms;
  for (;;) {
    if (HWND window = find()) return window;
    if (::GetTickCount64() >= end) return nullptr;
    ::Sleep(kPollMs);
  }
}

HWND MainWindow(const std::wstring& caption) {
  const auto found = TopLevelWindows(kMainWindowClass, caption, true);
  return found.empty() ? nullptr : found.front();
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

HWND ChildButton(HWND parent, const std::wstring& text) {
  for (HWND child : Children(parent)) {
    if (ClassOf(child) == L"Button" && Text(child) == text) return child;
  }
  return nullptr;
}

RECT RectInClient(HWND parent, HWND child) {
  RECT rect;
  ::GetWindowRect(child, &rect);
  ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::wstring Describe(const RECT& rect) {
  return std::to_wstring(rect.left) + L"," + std::to_wstring(rect.top) + L" " +
         std::to_wstring(rect.right - rect.left) + L"x" + std::to_wstring(rect.bottom - rect.top);
}

void CheckRect(HWND parent, HWND child, RECT expected, const std::wstring& name) {
  const RECT actual = child ? RectInClient(parent, child) : RECT{};
  Check(child != nullptr && actual.left == expected.left && actual.top == expected.top &&
            actual.right == expected.right && actual.bottom == expected.bottom,
        name + L" at " + Describe(actual) + L" (want " + Describe(expected) + L")");
}

SIZE ClientSize(HWND window) {
  RECT client;
  ::GetClientRect(window, &client);
  return {client.right - client.left, client.bottom - client.top};
}

int CheckLayout(const std::wstring& caption, int dpi) {
  const auto s = [dpi](int pixels) { return ::MulDiv(pixels, dpi, 96); };
  HWND window = MainWindow(caption);
  if (window == nullptr) {
    Print(L"FAIL no window \"" + caption + L"\"");
    return 1;
  }
  const SIZE client = ClientSize(window);
  Check(client.cx == s(800) && client.cy == s(303),
        L"client area " + std::to_wstring(client.cx) + L"x" + std::to_wstring(client.cy));

  HWND grid = nullptr;
  HWND status = nullptr;
  std::vector<std::wstring> tab_order;
  for (HWND child : Children(window)) {
    const std::wstring name = ClassOf(child);
    if (name == WC_LISTVIEWW) grid = child;
    if (name == STATUSCLASSNAMEW) status = child;
    if (::GetWindowLongPtrW(child, GWL_STYLE) & WS_TABSTOP) {
      tab_order.push_back(name == WC_LISTVIEWW ? L"grid" : Text(child));
    }
  }
  // Each place and size scaled on its own, as the window does.
  const int right = client.cx - s(2);
  CheckRect(window, grid, {s(2), s(2), right, s(2) + s(196)}, L"grid");
  CheckRect(window, ChildButton(window, L"Read Configuration From Your ORVA Project"),
            {s(2), s(200), right, s(200) + s(25)}, L"Button1");
  CheckRect(window, ChildButton(window, L"Write Configuration To ORVA Demo Project"),
            {s(2), s(227), right, s(227) + s(25)}, L"Button2");
  CheckRect(window, ChildButton(window, L"Exit The Program"), {s(2), s(254), right, s(254) + s(25)},
            L"Button3");
  CheckRect(window, status, {0, s(281), client.cx, client.cy}, L"status bar");
  if (status != nullptr) {
    const LRESULT parts = ::SendMessageW(status, SB_GETPARTS, 0, 0);
    Check(parts == 1, L"status bar panels: " + std::to_wstring(parts));
    Check(Text(status) == L"Developed with CodeTyphon",
          L"status bar text \"" + Text(status) + L"\"");
  }
  if (grid != nullptr) {
    const auto style = ::GetWindowLongPtrW(grid, GWL_STYLE);
    Check((style & LVS_TYPEMASK) == LVS_REPORT && !(style & LVS_EDITLABELS),
          L"grid is a report list without label editing");
    // The grid draws its lines and its current cell itself (current-cell looks at them).
    const LRESULT extended = ::SendMessageW(grid, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
    Check((extended & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT)) == 0,
          L"no whole-row selection and no lines across the empty space");
    // The count is spelled out, not taken from the table's constants: it is what is checked.
    Check(::SendMessageW(grid, LVM_GETITEMCOUNT, 0, 0) == 7, L"seven rows under the title row");
    const LRESULT key_width = ::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 0, 0);
    const LRESULT value_width = ::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 1, 0);
    // At 96 DPI the value column is the design's 692 (the grid's 796 less its 2-pixel edges).
    RECT inside;
    ::GetClientRect(grid, &inside);
    const int expected_value_width = dpi == 96 ? 692 : inside.right - s(100);
    Check(key_width == s(100) && value_width == expected_value_width,
          L"column widths " + std::to_wstring(key_width) + L" and " + std::to_wstring(value_width));
    Check(::SendMessageW(grid, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == -1,
          L"no row is selected as a whole");
  }
  const std::vector<std::wstring> expected_tabs = {
      L"grid", L"Read Configuration From Your ORVA Project",
      L"Write Configuration To ORVA Demo Project", L"Exit The Program"};
  Check(tab_order == expected_tabs, L"tab order: grid, Button1, Button2, Button3");
  return failed ? 1 : 0;
}

// Reads the texts the grid shows: the header items and each row's two cells. The list view
// wants a buffer in its own process, so one is made there for the duration.
class RemoteBuffer {
 public:
  RemoteBuffer(HWND window, std::size_t size) : size_(size) {
    DWORD process_id = 0;
    ::GetWindowThreadProcessId(window, &process_id);
    process_ =
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
    if (process_ != nullptr) {
      address_ = static_cast<char*>(
          ::VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
  }
  RemoteBuffer(const RemoteBuffer&) = delete;
  RemoteBuffer& operator=(const RemoteBuffer&) = delete;
  ~RemoteBuffer() {
    if (address_ != nullptr) ::VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_ != nullptr) ::CloseHandle(process_);
  }
  bool valid() const { return address_ != nullptr; }
  char* address() const { return address_; }
  bool Read(std::size_t offset, void* data, std::size_t size) {
    return offset + size <= size_ &&
           ::ReadProcessMemory(process_, address_ + offset, data, size, nullptr) != FALSE;
  }
  bool Write(std::size_t offset, const void* data, std::size_t size) {
    return offset + size <= size_ &&
           ::WriteProcessMemory(process_, address_ + offset, data, size, nullptr) != FALSE;
  }
  std::wstring ReadText(std::size_t offset, std::size_t capacity) {
    std::wstring text(capacity, L'\0');
    if (::ReadProcessMemory(process_, address_ + offset, text.data(), capacity * sizeof(wchar_t),
                            nullptr) == FALSE) {
      return L"?";
    }
    text.resize(std::wcslen(text.c_str()));
    return text;
  }

 private:
  HANDLE process_ = nullptr;
  char* address_ = nullptr;
  std::size_t size_;
};

int ShowGrid(const std::wstring& caption) {
  HWND window = MainWindow(caption);
  HWND grid = window ? ::FindWindowExW(window, nullptr, WC_LISTVIEWW, nullptr) : nullptr;
  if (grid == nullptr) {
    Print(L"FAIL no grid in \"" + caption + L"\"");
    return 1;
  }
  constexpr std::size_t kTextOffset = 256;
  constexpr std::size_t kTextCapacity = 2048;
  RemoteBuffer buffer(grid, kTextOffset + kTextCapacity * sizeof(wchar_t));
  if (!buffer.valid()) {
    Print(L"FAIL cannot reach the grid's process");
    return 1;
  }
  auto* remote_text = reinterpret_cast<wchar_t*>(buffer.address() + kTextOffset);
  HWND header = reinterpret_cast<HWND>(::SendMessageW(grid, LVM_GETHEADER, 0, 0));
  std::wstring titles;
  for (int column = 0; column < 2; ++column) {
    HDITEMW item = {};
    item.mask = HDI_TEXT;
    item.pszText = remote_text;
    item.cchTextMax = static_cast<int>(kTextCapacity);
    buffer.Write(kTextOffset, L"", sizeof(wchar_t));
    buffer.Write(0, &item, sizeof item);
    ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column),
                   reinterpret_cast<LPARAM>(buffer.address()));
    titles += (column == 0 ? L"" : L"|") + buffer.ReadText(kTextOffset, kTextCapacity);
  }
  Print(L"title: " + titles);
  const auto rows = static_cast<int>(::SendMessageW(grid, LVM_GETITEMCOUNT, 0, 0));
  for (int row = 0; row < rows; ++row) {
    std::wstring cells;
    for (int column = 0; column < 2; ++column) {
      LVITEMW item = {};
      item.iSubItem = column;
      item.pszText = remote_text;
      item.cchTextMax = static_cast<int>(kTextCapacity);
      buffer.Write(kTextOffset, L"", sizeof(wchar_t));
      buffer.Write(0, &item, sizeof item);
      ::SendMessageW(grid, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(buffer.address()));
      cells += (column == 0 ? L"" : L"|") + buffer.ReadText(kTextOffset, kTextCapacity);
    }
    Print(L"row " + std::to_wstring(row + 1) + L": " + cells);
  }
  return 0;
}

// What a user might try on the display-only grid: drag or double-click the divider between
// the columns, double-click a value, press F2, type, press Delete. The key column keeps its
// width and no editor opens; show-grid then tells whether a cell changed.
int TryToEditGrid(const std::wstring& caption) {
  HWND window = MainWindow(caption);
  HWND grid = window ? ::FindWindowExW(window, nullptr, WC_LISTVIEWW, nullptr) : nullptr;
  if (grid == nullptr) {
    Print(L"FAIL no grid in \"" + caption + L"\"");
    return 1;
  }
  HWND header = reinterpret_cast<HWND>(::SendMessageW(grid, LVM_GETHEADER, 0, 0));
  const auto key_width = static_cast<int>(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 0, 0));
  const auto at = [](int x, int y) { return static_cast<LPARAM>(MAKELPARAM(x, y)); };
  ::SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at(key_width, 5));
  ::SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, at(key_width + 150, 5));
  ::SendMessageW(header, WM_LBUTTONUP, 0, at(key_width + 150, 5));
  ::SendMessageW(header, WM_LBUTTONDBLCLK, MK_LBUTTON, at(key_width, 5));
  ::SendMessageW(header, WM_LBUTTONUP, 0, at(key_width, 5));
  Check(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 0, 0) == key_width,
        L"the key column keeps its width when its divider is dragged or double-clicked");

  RECT cell = {};
  cell.top = 1;  // the value column of the first row
  cell.left = LVIR_BOUNDS;
  ::SendMessageW(grid, LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
  ::SendMessageW(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, at(cell.left + 20, cell.top + 3));
  ::SendMessageW(grid, WM_LBUTTONUP, 0, at(cell.left + 20, cell.top + 3));
  ::SendMessageW(grid, WM_KEYDOWN, VK_F2, 0);
  ::SendMessageW(grid, WM_CHAR, L'x', 0);
  ::SendMessageW(grid, WM_KEYDOWN, VK_DELETE, 0);
  ::Sleep(300);
  Check(::FindWindowExW(grid, nullptr, L"Edit", nullptr) == nullptr, L"no cell editor opened");
  return failed ? 1 : 0;
}

// What the screen shows of a window's client area, taken once.
class ClientPicture {
 public:
  explicit ClientPicture(HWND window) {
    RECT client;
    ::GetClientRect(window, &client);
    POINT origin = {0, 0};
    ::ClientToScreen(window, &origin);
    HDC screen = ::GetDC(nullptr);
    memory_ = ::CreateCompatibleDC(screen);
    bitmap_ = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
    old_ = ::SelectObject(memory_, bitmap_);
    ::BitBlt(memory_, 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
    ::ReleaseDC(nullptr, screen);
  }
  ClientPicture(const ClientPicture&) = delete;
  ClientPicture& operator=(const ClientPicture&) = delete;
  ~ClientPicture() {
    ::SelectObject(memory_, old_);
    ::DeleteObject(bitmap_);
    ::DeleteDC(memory_);
  }
  COLORREF At(int x, int y) const { return ::GetPixel(memory_, x, y); }

 private:
  HDC memory_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

int CurrentCell(const std::wstring& caption, const std::wstring& expected,
                const std::vector<std::wstring>& keys) {
  HWND window = MainWindow(caption);
  HWND grid = window ? ::FindWindowExW(window, nullptr, WC_LISTVIEWW, nullptr) : nullptr;
  if (grid == nullptr) {
    Print(L"FAIL no grid in \"" + caption + L"\"");
    return 1;
  }
  // Each row's rectangle, asked in the grid's own process.
  RemoteBuffer buffer(grid, sizeof(RECT));
  if (!buffer.valid()) {
    Print(L"FAIL cannot reach the grid's process");
    return 1;
  }
  const auto row_rect = [&](int item) {
    RECT rect = {};
    rect.left = LVIR_BOUNDS;
    buffer.Write(0, &rect, sizeof rect);
    ::SendMessageW(grid, LVM_GETITEMRECT, static_cast<WPARAM>(item),
                   reinterpret_cast<LPARAM>(buffer.address()));
    buffer.Read(0, &rect, sizeof rect);
    return rect;
  };
  const int key_width = static_cast<int>(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 0, 0));
  const int value_width = static_cast<int>(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 1, 0));
  for (const std::wstring& key : keys) {
    int column = 0, row = 0;
    if (std::swscanf(key.c_str(), L"click:%d,%d", &column, &row) == 2) {
      // A click in the middle of that cell.
      const RECT bounds = row_rect(row - 1);
      const int x = bounds.left + (column == 0 ? key_width / 2 : key_width + value_width / 2);
      const LPARAM at = MAKELPARAM(x, (bounds.top + bounds.bottom) / 2);
      ::SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, at);
      ::SendMessageW(grid, WM_LBUTTONUP, 0, at);
      continue;
    }
    const WPARAM code = key == L"left"    ? VK_LEFT
                        : key == L"right" ? VK_RIGHT
                        : key == L"up"    ? VK_UP
                        : key == L"down"  ? VK_DOWN
                        : key == L"home"  ? VK_HOME
                        : key == L"end"   ? VK_END
                                          : 0;
    if (code == 0) {
      Print(L"FAIL unknown key " + key);
      return 2;
    }
    ::SendMessageW(grid, WM_KEYDOWN, code, 0);
    ::SendMessageW(grid, WM_KEYUP, code, 0);
  }
  ::RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

  // The painted pixels reach the screen some time after the paint; on a busy machine that can
  // take longer than any fixed pause, so the screen is read again until it shows the expected
  // cell or five seconds have passed.
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  const auto drawn_cells = [&](const ClientPicture& picture) {
    std::wstring drawn;
    for (int item = 0; item < 7; ++item) {
      const RECT row = row_rect(item);
      const int middle = (row.top + row.bottom) / 2;
      // Near each cell's right end, clear of its text and of the line right of it.
      const int ends[] = {row.left + key_width - 4, row.left + key_width + value_width - 4};
      for (int column = 0; column < 2; ++column) {
        if (picture.At(ends[column], middle) == highlight) {
          drawn += (drawn.empty() ? L"" : L" ") + std::to_wstring(column) + L"," +
                   std::to_wstring(item + 1);
        }
      }
    }
    return drawn;
  };
  std::wstring drawn;
  for (DWORD waited = 0;; waited += kPollMs) {
    ::Sleep(kPollMs);
    drawn = drawn_cells(ClientPicture(grid));
    if (drawn == expected || waited >= 5000) break;
  }
  ::Sleep(300);  // the rest of the paint (the lines) settles too
  const ClientPicture picture(grid);
  Print(L"current cell drawn at: " + (drawn.empty() ? L"none" : drawn));
  Check(drawn == expected, L"the current cell is " + expected);

  // The line right of the key column runs down row 7, and under row 7 the grid is empty.
  const COLORREF empty = ::GetSysColor(COLOR_WINDOW);
  const RECT last = row_rect(6);
  bool line_in_row = false;
  for (int x = last.left + key_width - 3; x <= last.left + key_width + 2; ++x) {
    line_in_row = line_in_row || picture.At(x, (last.top + last.bottom) / 2) != empty;
  }
  Check(line_in_row, L"a line right of the key column in row 7");
  RECT client;
  ::GetClientRect(grid, &client);
  int marks = 0;
  for (int y = last.bottom + 2; y < client.bottom - 1; y += 4) {
    for (int x = client.left; x < client.right; ++x) {
      if (picture.At(x, y) != empty) ++marks;
    }
  }
  Check(last.bottom + 2 < client.bottom - 1 && marks == 0,
        L"nothing drawn under row 7 (" + std::to_wstring(marks) + L" pixels)");
  return failed ? 1 : 0;
}

int CheckSizing(const std::wstring& caption) {
  HWND window = MainWindow(caption);
  if (window == nullptr) {
    Print(L"FAIL no window \"" + caption + L"\"");
    return 1;
  }
  RECT frame;
  ::GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  HWND grid = ::FindWindowExW(window, nullptr, WC_LISTVIEWW, nullptr);
  // Wider and taller: only the width takes, and the value column gets the extra.
  ::SetWindowPos(window, nullptr, 0, 0, width + 200, height + 150, SWP_NOMOVE | SWP_NOZORDER);
  SIZE client = ClientSize(window);
  Check(client.cx == 1000 && client.cy == 303, L"widened and made taller: client " +
                                                   std::to_wstring(client.cx) + L"x" +
                                                   std::to_wstring(client.cy));
  if (grid != nullptr) {
    const LRESULT key_width = ::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 0, 0);
    const LRESULT value_width = ::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 1, 0);
    Check(key_width == 100 && value_width == 892, L"column widths when widened " +
                                                      std::to_wstring(key_width) + L" and " +
                                                      std::to_wstring(value_width));
  }
  // Narrower and shorter than the design: held at the design's size.
  ::SetWindowPos(window, nullptr, 0, 0, width - 300, height - 100, SWP_NOMOVE | SWP_NOZORDER);
  client = ClientSize(window);
  Check(client.cx == 800 && client.cy == 303,
        L"made smaller: client " + std::to_wstring(client.cx) + L"x" + std::to_wstring(client.cy));
  return failed ? 1 : 0;
}

int Click(const std::wstring& caption, const std::wstring& button_text) {
  HWND window = MainWindow(caption);
  HWND button = window ? ChildButton(window, button_text) : nullptr;
  if (button == nullptr) {
    Print(L"FAIL no button \"" + button_text + L"\"");
    return 1;
  }
  // Posted, so a handler that opens a modal dialog does not hold up the probe.
  ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  return 0;
}

int Close(const std::wstring& caption) {
  HWND window = MainWindow(caption);
  if (window == nullptr) {
    Print(L"FAIL no window \"" + caption + L"\"");
    return 1;
  }
  ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  return 0;
}

int FillOpenDialog(const std::wstring& path, DWORD timeout_ms) {
  HWND box = nullptr;
  HWND dialog = WaitFor(
      [&]() -> HWND {
        for (HWND candidate : TopLevelWindows(kDialogClass, kOpenDialogTitle, true)) {
          box = ::GetDlgItem(candidate, kFileNameCombo);
          if (box == nullptr) box = ::GetDlgItem(candidate, kFileNameEdit);
          if (box != nullptr) return candidate;
        }
        return nullptr;
      },
      timeout_ms);
  if (dialog == nullptr) {
    Print(L"FAIL no open-file dialog within " + std::to_wstring(timeout_ms) + L" ms");
    return 1;
  }
  Print(L"proposed: " + Text(box));
  Print(L"file type: " + Text(::GetDlgItem(dialog, kFileTypeCombo)));
  ::SendMessageTimeoutW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()),
                        SMTO_ABORTIFHUNG, 2000, nullptr);
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
  return 0;
}

int AnswerErrorDialog(const std::wstring& caption, const std::wstring& answer, DWORD timeout_ms) {
  HWND dialog = WaitFor(
      [&]() -> HWND {
        const auto found = TopLevelWindows(kDialogClass, caption, true);
        return found.empty() ? nullptr : found.front();
      },
      timeout_ms);
  if (dialog == nullptr) {
    Print(L"FAIL no dialog \"" + caption + L"\" within " + std::to_wstring(timeout_ms) + L" ms");
    return 1;
  }
  // Wait until its controls are there, then show every text it holds.
  ::Sleep(300);
  std::function<void(HWND)> show = [&](HWND parent) {
    for (HWND child : Children(parent)) {
      const std::wstring text = Text(child);
      if (!text.empty()) Print(L"text: " + text);
      show(child);
    }
  };
  show(dialog);
  if (answer == L"escape") {
    ::PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
    ::PostMessageW(dialog, WM_KEYUP, VK_ESCAPE, 0);
    return 0;
  }
  const int id = answer == L"abort" ? IDABORT : IDOK;
  HWND button = ::GetDlgItem(dialog, id);
  if (button == nullptr) {
    Print(L"FAIL the dialog has no button " + answer);
    return 1;
  }
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return 0;
}

int WaitGone(const std::wstring& caption, DWORD timeout_ms) {
  const ULONGLONG end = ::GetTickCount64() + timeout_ms;
  while (!TopLevelWindows(kMainWindowClass, caption, false).empty()) {
    if (::GetTickCount64() >= end) {
      Print(L"FAIL the window \"" + caption + L"\" is still there");
      return 1;
    }
    ::Sleep(kPollMs);
  }
  return 0;
}

DWORD Number(const std::wstring& text) {
  return static_cast<DWORD>(std::wcstoul(text.c_str(), nullptr, 10));
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::wstring> args;
  for (int i = 1; i < count; ++i) args.emplace_back(arguments[i]);
  ::LocalFree(arguments);

  const std::wstring command = args.empty() ? L"" : args[0];
  if (command == L"wait-window" && args.size() == 3) {
    HWND window = WaitFor([&] { return MainWindow(args[1]); }, Number(args[2]));
    Print(window ? L"window \"" + args[1] + L"\" shown" : L"FAIL no window \"" + args[1] + L"\"");
    return window ? 0 : 1;
  }
  if (command == L"count-windows" && args.size() == 2) {
    Print(std::to_wstring(TopLevelWindows(kMainWindowClass, args[1], true).size()));
    return 0;
  }
  if (command == L"check-layout" && (args.size() == 2 || args.size() == 3)) {
    return CheckLayout(args[1], args.size() == 3 ? static_cast<int>(Number(args[2])) : 96);
  }
  if (command == L"check-sizing" && args.size() == 2) return CheckSizing(args[1]);
  if (command == L"show-grid" && args.size() == 2) return ShowGrid(args[1]);
  if (command == L"try-to-edit-grid" && args.size() == 2) return TryToEditGrid(args[1]);
  if (command == L"current-cell" && args.size() >= 3) {
    return CurrentCell(args[1], args[2], {args.begin() + 3, args.end()});
  }
  if (command == L"click" && args.size() == 3) return Click(args[1], args[2]);
  if (command == L"close" && args.size() == 2) return Close(args[1]);
  if (command == L"open-dialog" && args.size() == 3) {
    return FillOpenDialog(args[1], Number(args[2]));
  }
  if (command == L"error-dialog" && args.size() == 4) {
    return AnswerErrorDialog(args[1], args[2], Number(args[3]));
  }
  if (command == L"wait-gone" && args.size() == 3) return WaitGone(args[1], Number(args[2]));
  Print(L"usage: orva-window-probe COMMAND ARGUMENTS (see the top of probe.cpp)");
  return 2;
}
