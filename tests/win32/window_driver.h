// Drives the Win32 window (orva-demo-config.exe) from another process the way a user would:
// finds it by its caption, reads what its controls show, presses its buttons and keys, fills in
// the open-file dialog and answers the error dialog. Every wait is bounded. The window runs in
// its own process, so whatever a control fills in through a pointer goes through a buffer made in
// that process.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orva::win32_test {

inline constexpr wchar_t kCaption[] = L"ORVA Demo Project Configuration Conversion Tool";
// The error dialog's caption: the executable's name.
inline constexpr wchar_t kErrorDialogCaption[] = L"orva-demo-config";
inline constexpr wchar_t kOpenDialogTitle[] = L"Open existing file";
inline constexpr wchar_t kButton1[] = L"Read Configuration From Your ORVA Project";
inline constexpr wchar_t kButton2[] = L"Write Configuration To ORVA Demo Project";
inline constexpr wchar_t kButton3[] = L"Exit The Program";

// Polls `done` until it holds or `timeout_ms` have passed; whether it held.
bool WaitUntil(const std::function<bool()>& done, DWORD timeout_ms);

// The text a window shows, asked across processes.
std::wstring Text(HWND window);
std::wstring ClassOf(HWND window);
std::vector<HWND> Children(HWND parent);
// Visible top-level windows of a class with exactly that caption.
std::vector<HWND> TopLevelWindows(const wchar_t* class_name, const std::wstring& caption);

// The tool's visible main windows with `caption`, and the first of them (or null).
std::vector<HWND> MainWindows(const std::wstring& caption = kCaption);
HWND MainWindow(const std::wstring& caption = kCaption);
HWND WaitForMainWindow(DWORD timeout_ms, const std::wstring& caption = kCaption);
// Whether the number of main windows becomes `count` within `timeout_ms`.
bool MainWindowCountBecomes(std::size_t count, DWORD timeout_ms);
// Whether no dialog (#32770) with `caption` is left within `timeout_ms`.
bool DialogGone(const std::wstring& caption, DWORD timeout_ms);

HWND GridOf(HWND window);
HWND ChildButton(HWND parent, const std::wstring& text);
RECT RectInClient(HWND parent, HWND child);
SIZE ClientSize(HWND window);

// Presses a button of the window (posted, so a handler that opens a modal dialog holds nothing
// up); false when there is no such button.
bool PressButton(HWND window, const std::wstring& text);
// Asks the window to close, like its close box.
void AskToClose(HWND window);

// What the open-file dialog showed before it was filled in.
struct OpenDialogSeen {
  bool shown = false;
  std::wstring proposed;   // the file name box
  std::wstring file_type;  // the file type box
};
// Waits for the open-file dialog, fills it with `path` and presses OK.
OpenDialogSeen FillOpenDialog(const std::wstring& path, DWORD timeout_ms);

enum class Answer { kOk, kAbort, kEscape };
struct ErrorDialogSeen {
  bool shown = false;
  std::vector<std::wstring> texts;  // every non-empty text of the dialog and its controls
  bool answered = false;
};
// Waits for the error dialog, reads its texts and answers it.
ErrorDialogSeen AnswerErrorDialog(Answer answer, DWORD timeout_ms);

// What the grid shows as the user sees it: "title: Key|Value", then "row N: key|value".
std::vector<std::wstring> GridLines(HWND grid);

// A key pressed in the grid, or a click in the middle of a cell.
struct GridStep {
  WPARAM key = 0;
  int column = -1;
  int row = -1;  // 1 to 7
};
inline GridStep Key(WPARAM key) { return {key, -1, -1}; }
inline GridStep ClickAt(int column, int row) { return {0, column, row}; }
void PerformInGrid(HWND grid, const std::vector<GridStep>& steps);

// What the screen shows of the current cell: each cell drawn in the highlight colour as
// "COL,ROW", separated by blanks ("" for none), once it shows `expected` or five seconds have
// passed; and whether the line right of the key column runs down row 7 while nothing is drawn
// under row 7.
struct CurrentCellSeen {
  std::wstring drawn;
  bool line_in_row_7 = false;
  bool room_under_row_7 = false;
  int marks_under_row_7 = -1;
};
CurrentCellSeen LookAtCurrentCell(HWND grid, const std::wstring& expected);

// What a user might try on the display-only grid: drag or double-click the divider between the
// columns, double-click a value, press F2, type, press Delete.
struct EditAttempt {
  int key_width_before = -1;
  int key_width_after = -1;
  bool editor_opened = true;
};
EditAttempt TryToEditGrid(HWND grid);

enum class CopyWay { kCtrlC, kMenuKey, kRightClick };
struct CopySeen {
  bool menu_opened = false;  // for the ways through the context menu
  bool copied = false;       // the clipboard changed
  std::wstring clipboard;
};
// Copies the grid's current cell as a user would: the keys typed, or the context menu's first
// item chosen.
CopySeen CopyCurrentCell(HWND grid, CopyWay way);

// Makes the tool's window the active one and `control` the focus.
bool FocusControl(HWND control);

// Enter typed to whichever window has the focus: the main keyboard's, or the keypad's (the same
// key, marked as an extended one).
void TypeEnter(bool keypad);

// Whether the open-file dialog comes within `timeout_ms`; if it does, it is cancelled.
bool CancelOpenDialog(DWORD timeout_ms);

// The accessibility events the grid sent while keys moved its current row.
struct GridEventWatch {
  bool hooked = false;
  bool button_focused = false;
  bool grid_focused = false;
  LONG focus_row_on_entry = -1;  // the row named when the grid took the focus
  LRESULT focused_row_on_entry = -1;
  struct Step {
    LONG focus_event_row = -1;
    LONG selection_event_row = -1;
    LRESULT focused_row = -1;  // the list view's focused item, 1-based
  };
  std::vector<Step> steps;
};
// Gives the grid the focus from a button, as the Tab key does, then presses each key.
GridEventWatch WatchGridEvents(HWND grid, const std::vector<WPARAM>& keys);

}  // namespace orva::win32_test
