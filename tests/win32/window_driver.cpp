#include "window_driver.h"

// after windows.h, which they build on
#include <commctrl.h>

#include <cstring>
#include <iterator>

namespace orva::win32_test {
namespace {

constexpr wchar_t kMainWindowClass[] = L"TForm1";
constexpr wchar_t kDialogClass[] = L"#32770";
constexpr wchar_t kMenuClass[] = L"#32768";
constexpr DWORD kPollMs = 50;
// How long the grid's accessibility events may take to come, on a busy machine.
constexpr DWORD kEventMs = 10000;

// File name box of the Explorer-style dialog: a combo box (cmb13) or an edit (edt1).
constexpr int kFileNameCombo = 0x47C;
constexpr int kFileNameEdit = 0x480;
// Its file type box (cmb1).
constexpr int kFileTypeCombo = 0x470;

// A buffer in the process of `window`, for the messages whose answer a control writes through a
// pointer.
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
  LPARAM lparam(std::size_t offset = 0) const {
    return reinterpret_cast<LPARAM>(address_ + offset);
  }
  bool Read(std::size_t offset, void* data, std::size_t size) {
    return valid() && offset + size <= size_ &&
           ::ReadProcessMemory(process_, address_ + offset, data, size, nullptr) != FALSE;
  }
  bool Write(std::size_t offset, const void* data, std::size_t size) {
    return valid() && offset + size <= size_ &&
           ::WriteProcessMemory(process_, address_ + offset, data, size, nullptr) != FALSE;
  }
  std::wstring ReadText(std::size_t offset, std::size_t capacity) {
    std::wstring text(capacity, L'\0');
    if (!Read(offset, text.data(), capacity * sizeof(wchar_t))) return L"?";
    text.resize(std::wcslen(text.c_str()));
    return text;
  }

 private:
  HANDLE process_ = nullptr;
  char* address_ = nullptr;
  std::size_t size_;
};

// A rectangle the list view fills in for `message`; `rect` holds what the message reads first.
RECT AskRect(HWND grid, UINT message, WPARAM item, RECT rect) {
  RemoteBuffer buffer(grid, sizeof(RECT));
  buffer.Write(0, &rect, sizeof rect);
  ::SendMessageW(grid, message, item, buffer.lparam());
  if (!buffer.Read(0, &rect, sizeof rect)) return RECT{};
  return rect;
}

RECT RowRect(HWND grid, int item) {
  RECT rect = {};
  rect.left = LVIR_BOUNDS;
  return AskRect(grid, LVM_GETITEMRECT, static_cast<WPARAM>(item), rect);
}

RECT CellRect(HWND grid, int item, int column) {
  RECT rect = {};
  rect.top = column;
  rect.left = LVIR_BOUNDS;
  return AskRect(grid, LVM_GETSUBITEMRECT, static_cast<WPARAM>(item), rect);
}

LRESULT FocusedItem(HWND grid) {
  return ::SendMessageW(grid, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED);
}

void PressKey(HWND control, WPARAM key) {
  ::SendMessageW(control, WM_KEYDOWN, key, 0);
  ::SendMessageW(control, WM_KEYUP, key, 0);
}

void PostKey(HWND control, WPARAM key) {
  ::PostMessageW(control, WM_KEYDOWN, key, 0);
  ::PostMessageW(control, WM_KEYUP, key, 0);
}

// Keys typed as the keyboard types them, to whichever window has the focus.
void Type(std::initializer_list<std::pair<WORD, bool>> keys) {  // key, down
  std::vector<INPUT> inputs;
  for (const auto& [key, down] : keys) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

std::wstring ClipboardText() {
  std::wstring text;
  if (!::OpenClipboard(nullptr)) return L"(clipboard busy)";
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* chars = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = chars;
      ::GlobalUnlock(data);
    }
  } else {
    text = L"(no text)";
  }
  ::CloseClipboard();
  return text;
}

void SetClipboardText(const std::wstring& text) {
  if (!::OpenClipboard(nullptr)) return;
  ::EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(::GlobalLock(memory), text.c_str(), bytes);
    ::GlobalUnlock(memory);
    ::SetClipboardData(CF_UNICODETEXT, memory);
  }
  ::CloseClipboard();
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

struct GridEvent {
  DWORD event;
  LONG child;
};
std::vector<GridEvent> grid_events;
HWND watched_grid = nullptr;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                         DWORD) {
  if (window == watched_grid && object == OBJID_CLIENT) grid_events.push_back({event, child});
}

// Out-of-context event hooks are called from this thread's message loop: runs them for the
// events that have come so far.
void DispatchPending() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
}

LONG LastEventRow(DWORD event) {
  for (auto at = grid_events.rbegin(); at != grid_events.rend(); ++at) {
    if (at->event == event) return at->child;
  }
  return -1;
}

}  // namespace

bool WaitUntil(const std::function<bool()>& done, DWORD timeout_ms) {
  const ULONGLONG end = ::GetTickCount64() + timeout_ms;
  for (;;) {
    if (done()) return true;
    if (::GetTickCount64() >= end) return false;
    ::Sleep(kPollMs);
  }
}

std::wstring Text(HWND window) {
  wchar_t buffer[4096] = {};
  // WM_GETTEXT crosses processes (GetWindowText does not for other processes' controls).
  ::SendMessageTimeoutW(window, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer),
                        SMTO_ABORTIFHUNG, 2000, nullptr);
  buffer[std::size(buffer) - 1] = L'\0';
  return buffer;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256] = {};
  ::GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return name;
}

std::vector<HWND> Children(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = ::GetWindow(parent, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

std::vector<HWND> TopLevelWindows(const wchar_t* class_name, const std::wstring& caption) {
  struct Search {
    const wchar_t* class_name;
    const std::wstring* caption;
    std::vector<HWND> found;
  } search{class_name, &caption, {}};
  ::EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (!::IsWindowVisible(window) || ClassOf(window) != s->class_name) return TRUE;
        wchar_t title[512] = {};
        ::GetWindowTextW(window, title, static_cast<int>(std::size(title)));
        if (*s->caption == title) s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> MainWindows(const std::wstring& caption) {
  return TopLevelWindows(kMainWindowClass, caption);
}

HWND MainWindow(const std::wstring& caption) {
  const auto found = MainWindows(caption);
  return found.empty() ? nullptr : found.front();
}

HWND WaitForMainWindow(DWORD timeout_ms, const std::wstring& caption) {
  HWND window = nullptr;
  WaitUntil([&] { return (window = MainWindow(caption)) != nullptr; }, timeout_ms);
  return window;
}

bool MainWindowCountBecomes(std::size_t count, DWORD timeout_ms) {
  return WaitUntil([&] { return MainWindows().size() == count; }, timeout_ms);
}

bool DialogGone(const std::wstring& caption, DWORD timeout_ms) {
  return WaitUntil([&] { return TopLevelWindows(kDialogClass, caption).empty(); }, timeout_ms);
}

HWND GridOf(HWND window) {
  return window ? ::FindWindowExW(window, nullptr, WC_LISTVIEWW, nullptr) : nullptr;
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

SIZE ClientSize(HWND window) {
  RECT client;
  ::GetClientRect(window, &client);
  return {client.right - client.left, client.bottom - client.top};
}

bool PressButton(HWND window, const std::wstring& text) {
  // The window may still be busy with the last press (its texts then do not answer at once).
  HWND button = nullptr;
  if (window == nullptr ||
      !WaitUntil([&] { return (button = ChildButton(window, text)) != nullptr; }, 10000)) {
    return false;
  }
  ::PostMessageW(window, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
  return true;
}

void AskToClose(HWND window) { ::PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

OpenDialogSeen FillOpenDialog(const std::wstring& path, DWORD timeout_ms) {
  OpenDialogSeen seen;
  HWND dialog = nullptr;
  HWND box = nullptr;
  seen.shown = WaitUntil(
      [&] {
        for (HWND candidate : TopLevelWindows(kDialogClass, kOpenDialogTitle)) {
          box = ::GetDlgItem(candidate, kFileNameCombo);
          if (box == nullptr) box = ::GetDlgItem(candidate, kFileNameEdit);
          if (box != nullptr) {
            dialog = candidate;
            return true;
          }
        }
        return false;
      },
      timeout_ms);
  if (!seen.shown) return seen;
  seen.proposed = Text(box);
  seen.file_type = Text(::GetDlgItem(dialog, kFileTypeCombo));
  ::SendMessageTimeoutW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()),
                        SMTO_ABORTIFHUNG, 2000, nullptr);
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
  return seen;
}

ErrorDialogSeen AnswerErrorDialog(Answer answer, DWORD timeout_ms) {
  ErrorDialogSeen seen;
  HWND dialog = nullptr;
  seen.shown = WaitUntil(
      [&] {
        const auto found = TopLevelWindows(kDialogClass, kErrorDialogCaption);
        dialog = found.empty() ? nullptr : found.front();
        return dialog != nullptr;
      },
      timeout_ms);
  if (!seen.shown) return seen;
  // Its controls are made after the dialog itself, which is shown once they all are (the Abort
  // button is the last one).
  WaitUntil(
      [&] {
        return ::IsWindowVisible(dialog) && ::GetDlgItem(dialog, IDOK) != nullptr &&
               ::GetDlgItem(dialog, IDABORT) != nullptr;
      },
      timeout_ms);
  std::function<void(HWND)> collect = [&](HWND parent) {
    for (HWND child : Children(parent)) {
      const std::wstring text = Text(child);
      if (!text.empty()) seen.texts.push_back(text);
      collect(child);
    }
  };
  collect(dialog);
  if (answer == Answer::kEscape) {
    PostKey(dialog, VK_ESCAPE);
    seen.answered = true;
    return seen;
  }
  const int id = answer == Answer::kAbort ? IDABORT : IDOK;
  HWND button = ::GetDlgItem(dialog, id);
  if (button == nullptr) return seen;
  ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  seen.answered = true;
  return seen;
}

std::vector<std::wstring> GridLines(HWND grid) {
  std::vector<std::wstring> lines;
  constexpr std::size_t kTextOffset = 256;
  constexpr std::size_t kTextCapacity = 2048;
  RemoteBuffer buffer(grid, kTextOffset + kTextCapacity * sizeof(wchar_t));
  if (!buffer.valid()) return lines;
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
    ::SendMessageW(header, HDM_GETITEMW, static_cast<WPARAM>(column), buffer.lparam());
    titles += (column == 0 ? L"" : L"|") + buffer.ReadText(kTextOffset, kTextCapacity);
  }
  lines.push_back(L"title: " + titles);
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
      ::SendMessageW(grid, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), buffer.lparam());
      cells += (column == 0 ? L"" : L"|") + buffer.ReadText(kTextOffset, kTextCapacity);
    }
    lines.push_back(L"row " + std::to_wstring(row + 1) + L": " + cells);
  }
  return lines;
}

void PerformInGrid(HWND grid, const std::vector<GridStep>& steps) {
  const int key_width = static_cast<int>(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 0, 0));
  const int value_width = static_cast<int>(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 1, 0));
  for (const GridStep& step : steps) {
    if (step.key != 0) {
      PressKey(grid, step.key);
      continue;
    }
    // A click in the middle of that cell.
    const RECT bounds = RowRect(grid, step.row - 1);
    const int x = bounds.left + (step.column == 0 ? key_width / 2 : key_width + value_width / 2);
    const LPARAM at = MAKELPARAM(x, (bounds.top + bounds.bottom) / 2);
    ::SendMessageW(grid, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageW(grid, WM_LBUTTONUP, 0, at);
  }
}

CurrentCellSeen LookAtCurrentCell(HWND grid, const std::wstring& expected) {
  CurrentCellSeen seen;
  ::RedrawWindow(grid, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  const int key_width = static_cast<int>(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 0, 0));
  const int value_width = static_cast<int>(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 1, 0));
  RECT rows[7];
  for (int item = 0; item < 7; ++item) rows[item] = RowRect(grid, item);

  // The painted pixels reach the screen some time after the paint; on a busy machine that can
  // take longer than any fixed pause, so the screen is read again until it shows the expected
  // cell or five seconds have passed.
  const COLORREF highlight = ::GetSysColor(COLOR_HIGHLIGHT);
  const auto drawn_cells = [&](const ClientPicture& picture) {
    std::wstring drawn;
    for (int item = 0; item < 7; ++item) {
      const RECT& row = rows[item];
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
  for (DWORD waited = 0;; waited += kPollMs) {
    ::Sleep(kPollMs);
    seen.drawn = drawn_cells(ClientPicture(grid));
    if (seen.drawn == expected || waited >= 5000) break;
  }

  // The grid draws its lines after the cells: the screen is read until the last row's line
  // right of the key column is there too (or five seconds have passed), and then looked at.
  const COLORREF empty = ::GetSysColor(COLOR_WINDOW);
  const RECT& last = rows[6];
  const auto line_in_row_7 = [&](const ClientPicture& picture) {
    for (int x = last.left + key_width - 3; x <= last.left + key_width + 2; ++x) {
      if (picture.At(x, (last.top + last.bottom) / 2) != empty) return true;
    }
    return false;
  };
  WaitUntil([&] { return line_in_row_7(ClientPicture(grid)); }, 5000);
  const ClientPicture picture(grid);
  seen.line_in_row_7 = line_in_row_7(picture);
  RECT client;
  ::GetClientRect(grid, &client);
  seen.room_under_row_7 = last.bottom + 2 < client.bottom - 1;
  seen.marks_under_row_7 = 0;
  for (int y = last.bottom + 2; y < client.bottom - 1; y += 4) {
    for (int x = client.left; x < client.right; ++x) {
      if (picture.At(x, y) != empty) ++seen.marks_under_row_7;
    }
  }
  return seen;
}

EditAttempt TryToEditGrid(HWND grid) {
  EditAttempt attempt;
  HWND header = reinterpret_cast<HWND>(::SendMessageW(grid, LVM_GETHEADER, 0, 0));
  attempt.key_width_before = static_cast<int>(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 0, 0));
  const int divider = attempt.key_width_before;
  const auto at = [](int x, int y) { return static_cast<LPARAM>(MAKELPARAM(x, y)); };
  ::SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, at(divider, 5));
  ::SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, at(divider + 150, 5));
  ::SendMessageW(header, WM_LBUTTONUP, 0, at(divider + 150, 5));
  ::SendMessageW(header, WM_LBUTTONDBLCLK, MK_LBUTTON, at(divider, 5));
  ::SendMessageW(header, WM_LBUTTONUP, 0, at(divider, 5));
  attempt.key_width_after = static_cast<int>(::SendMessageW(grid, LVM_GETCOLUMNWIDTH, 0, 0));

  // The value cell of the first row.
  const RECT cell = CellRect(grid, 0, 1);
  ::SendMessageW(grid, WM_LBUTTONDBLCLK, MK_LBUTTON, at(cell.left + 20, cell.top + 3));
  ::SendMessageW(grid, WM_LBUTTONUP, 0, at(cell.left + 20, cell.top + 3));
  ::SendMessageW(grid, WM_KEYDOWN, VK_F2, 0);
  ::SendMessageW(grid, WM_CHAR, L'x', 0);
  ::SendMessageW(grid, WM_KEYDOWN, VK_DELETE, 0);
  // Each message above was handled when SendMessageW returned, so an editor opened in answer to
  // one is there now; a last round trip makes sure the grid's thread has finished with them.
  ::SendMessageTimeoutW(grid, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
  attempt.editor_opened = ::FindWindowExW(grid, nullptr, L"Edit", nullptr) != nullptr;
  return attempt;
}

bool FocusControl(HWND control) {
  // Through the window's thread: a process may not set another's focus otherwise.
  HWND window = ::GetAncestor(control, GA_ROOT);
  const DWORD own = ::GetCurrentThreadId();
  const DWORD theirs = ::GetWindowThreadProcessId(control, nullptr);
  ::AttachThreadInput(own, theirs, TRUE);
  ::SetForegroundWindow(window);
  ::SetActiveWindow(window);
  ::SetFocus(control);
  const bool focused = ::GetFocus() == control;
  ::AttachThreadInput(own, theirs, FALSE);
  return focused;
}

void TypeEnter(bool keypad) {
  INPUT inputs[2] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_RETURN;
    input.ki.dwFlags = keypad ? KEYEVENTF_EXTENDEDKEY : 0;
  }
  inputs[1].ki.dwFlags |= KEYEVENTF_KEYUP;
  ::SendInput(2, inputs, sizeof(INPUT));
}

bool CancelOpenDialog(DWORD timeout_ms) {
  HWND dialog = nullptr;
  const bool shown = WaitUntil(
      [&] {
        const auto found = TopLevelWindows(kDialogClass, kOpenDialogTitle);
        dialog = found.empty() ? nullptr : found.front();
        return dialog != nullptr;
      },
      timeout_ms);
  if (shown) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDCANCEL)));
  }
  return shown;
}

CopySeen CopyCurrentCell(HWND grid, CopyWay way) {
  CopySeen seen;
  const std::wstring marker = L"(before the copy)";
  SetClipboardText(marker);
  FocusControl(grid);
  if (way == CopyWay::kCtrlC) {
    Type({{VK_CONTROL, true}, {'C', true}, {'C', false}, {VK_CONTROL, false}});
  } else {
    if (way == CopyWay::kMenuKey) {
      Type({{VK_SHIFT, true}, {VK_F10, true}, {VK_F10, false}, {VK_SHIFT, false}});
    } else {
      // On the middle of the current row's value cell; posted, since the menu's loop runs
      // inside the grid's handling of the click.
      const RECT cell = CellRect(grid, static_cast<int>(FocusedItem(grid)), 1);
      const LPARAM at = MAKELPARAM(cell.left + 20, (cell.top + cell.bottom) / 2);
      ::PostMessageW(grid, WM_RBUTTONDOWN, MK_RBUTTON, at);
      ::PostMessageW(grid, WM_RBUTTONUP, 0, at);
    }
    HWND menu = nullptr;
    seen.menu_opened = WaitUntil(
        [&] {
          const auto found = TopLevelWindows(kMenuClass, L"");
          menu = found.empty() ? nullptr : found.front();
          return menu != nullptr;
        },
        10000);
    if (!seen.menu_opened) return seen;
    // Its first item, from the keyboard.
    PostKey(menu, VK_DOWN);
    PostKey(menu, VK_RETURN);
  }
  for (DWORD waited = 0; waited < 5000; waited += kPollMs) {
    ::Sleep(kPollMs);
    seen.clipboard = ClipboardText();
    if (seen.clipboard != marker && seen.clipboard != L"(clipboard busy)") break;
  }
  seen.copied = seen.clipboard != marker;
  return seen;
}

GridEventWatch WatchGridEvents(HWND grid, const std::vector<WPARAM>& keys) {
  GridEventWatch watch;
  DWORD process_id = 0;
  ::GetWindowThreadProcessId(grid, &process_id);
  watched_grid = grid;
  HWINEVENTHOOK hook = ::SetWinEventHook(EVENT_OBJECT_FOCUS, EVENT_OBJECT_SELECTION, nullptr,
                                         OnWinEvent, process_id, 0, WINEVENT_OUTOFCONTEXT);
  watch.hooked = hook != nullptr;
  // The focus comes to the grid from a button, as by the Tab key.
  HWND button = ::FindWindowExW(::GetAncestor(grid, GA_ROOT), nullptr, L"Button", nullptr);
  watch.button_focused = button != nullptr && FocusControl(button);
  // Once the grid has answered a message, the events it raised before are in this thread's
  // queue: they are run and forgotten, so that only the events of the steps below count.
  ::SendMessageTimeoutW(grid, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kEventMs, nullptr);
  DispatchPending();
  grid_events.clear();
  // Each step waits until the events it looks for have come and name the list view's focused
  // row (or the bound has passed, and what came is what the step saw).
  const auto name_focused_row = [&](std::initializer_list<DWORD> events) {
    return WaitUntil(
        [&] {
          DispatchPending();
          for (DWORD event : events) {
            if (LastEventRow(event) != FocusedItem(grid) + 1) return false;
          }
          return true;
        },
        kEventMs);
  };
  watch.grid_focused = FocusControl(grid);
  name_focused_row({EVENT_OBJECT_FOCUS});
  watch.focused_row_on_entry = FocusedItem(grid) + 1;
  watch.focus_row_on_entry = LastEventRow(EVENT_OBJECT_FOCUS);
  for (WPARAM key : keys) {
    grid_events.clear();
    PressKey(grid, key);
    name_focused_row({EVENT_OBJECT_FOCUS, EVENT_OBJECT_SELECTION});
    watch.steps.push_back({LastEventRow(EVENT_OBJECT_FOCUS), LastEventRow(EVENT_OBJECT_SELECTION),
                           FocusedItem(grid) + 1});
  }
  if (hook != nullptr) ::UnhookWinEvent(hook);
  watched_grid = nullptr;
  return watch;
}

}  // namespace orva::win32_test
