/*
 * Builds a modal error box in memory, runs it and returns which of its two buttons ended it.
 * ShowErrorMessageBox converts the texts to UTF-16, assembles a DialogTemplate and hands it to the
 * system, which creates the controls and calls DialogProc. At WM_INITDIALOG the procedure sets the
 * icon, then LayOut replaces the placeholder geometry with sizes measured in the real font. A
 * button command ends the dialog with the id that becomes the answer, so the template, LayOut and
 * DialogProc depend on the same control ids.
 */
#include "error_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/wide_text_windows.h"

namespace orva {
namespace {

constexpr int kIconId = 100;
constexpr int kTextId = 101;

// Sizes in dialog units, so they follow the dialog's font and density.
constexpr int kMarginDlu = 7;
constexpr int kGapDlu = 7;
constexpr int kButtonWidthDlu = 50;
constexpr int kButtonHeightDlu = 14;
constexpr int kButtonSpacingDlu = 4;
constexpr int kMaxTextWidthDlu = 320;

// An in-memory dialog template: the header, then each control, every part WORD-sized and each
// control DWORD-aligned.
class DialogTemplate {
 public:
  // The system reads these words by position. The font size and face belong here only because
  // `style` includes DS_SETFONT (part of DS_SHELLFONT); without it they would be read as the first
  // control.
  DialogTemplate(DWORD style, const std::wstring& title, WORD point_size, const wchar_t* font) {
    Add(LOWORD(style));
    Add(HIWORD(style));
    Add(0);  // extended style
    Add(0);
    count_at_ = words_.size();
    Add(0);             // number of controls, filled in by AddControl
    Add(0), Add(0);     // x, y
    Add(100), Add(50);  // cx, cy: laid out anew when the dialog starts
    Add(0);             // no menu
    Add(0);             // the standard dialog class
    AddText(title.c_str());
    Add(point_size);
    AddText(font);
  }

  // Appends one control and counts it in the header. An odd word count is padded first, say 27
  // words to 28, since two words make a DWORD. The order of calls becomes the tab order.
  void AddControl(WORD system_class, DWORD style, int id, const wchar_t* text) {
    while (words_.size() % 2 != 0) Add(0);
    const DWORD full_style = style | WS_CHILD | WS_VISIBLE;
    Add(LOWORD(full_style));
    Add(HIWORD(full_style));
    Add(0);  // extended style
    Add(0);
    Add(0), Add(0), Add(10), Add(10);  // placed when the dialog starts
    Add(static_cast<WORD>(id));
    // Marks the next word as a predefined class number instead of the first letter of a class
    // name.
    Add(0xFFFF);
    Add(system_class);
    AddText(text);
    Add(0);  // no creation data
    ++words_[count_at_];
  }

  // Points into words_, so it holds only until the next AddControl and while this object lives.
  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Add(WORD word) { words_.push_back(word); }
  void AddText(const wchar_t* text) {
    for (; *text != L'\0'; ++text) Add(static_cast<WORD>(*text));
    Add(0);
  }

  std::vector<WORD> words_;
  // An index rather than a pointer, because words_ may reallocate as it grows; the constructor
  // sets it to 4, after the two double-word styles.
  std::size_t count_at_ = 0;
};

constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;

// Horizontal units are quarters of the font's average character width, vertical ones eighths of
// its height, hence two functions. At a base width of 8 pixels, 50 units give 50 * 8 / 4 = 100.
int DluToPixelsX(HWND dialog, int dlu) {
  RECT rect = {0, 0, dlu, 0};
  ::MapDialogRect(dialog, &rect);
  return rect.right;
}

int DluToPixelsY(HWND dialog, int dlu) {
  RECT rect = {0, 0, 0, dlu};
  ::MapDialogRect(dialog, &rect);
  return rect.bottom;
}

// Sizes the dialog to its text: the icon at the left, the text beside it, the two buttons at the
// bottom right; then centres it over its owner (or the screen).
void LayOut(HWND dialog) {
  HWND icon = ::GetDlgItem(dialog, kIconId);
  HWND text = ::GetDlgItem(dialog, kTextId);
  HWND ok = ::GetDlgItem(dialog, IDOK);
  HWND abort = ::GetDlgItem(dialog, IDABORT);

  const int margin_x = DluToPixelsX(dialog, kMarginDlu);
  const int margin_y = DluToPixelsY(dialog, kMarginDlu);
  const int gap = DluToPixelsX(dialog, kGapDlu);
  const int button_width = DluToPixelsX(dialog, kButtonWidthDlu);
  const int button_height = DluToPixelsY(dialog, kButtonHeightDlu);
  const int button_spacing = DluToPixelsX(dialog, kButtonSpacingDlu);

  RECT icon_rect;
  ::GetWindowRect(icon, &icon_rect);
  // The icon control takes its icon's size on STM_SETICON, so the icon has to be set before LayOut
  // runs.
  const int icon_size = std::max<int>(icon_rect.right - icon_rect.left, 32);

  std::wstring message(static_cast<std::size_t>(::GetWindowTextLengthW(text)) + 1, L'\0');
  ::GetWindowTextW(text, message.data(), static_cast<int>(message.size()));
  // Only the width counts on entry: DT_CALCRECT draws nothing, wraps at this limit and writes the
  // size needed back.
  RECT text_rect = {0, 0, DluToPixelsX(dialog, kMaxTextWidthDlu), 0};
  HDC dc = ::GetDC(text);
  // A fresh DC holds the system font; measuring without the control's own font would give the
  // wrong size.
  HGDIOBJ old_font =
      ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageW(text, WM_GETFONT, 0, 0)));
  ::DrawTextW(dc, message.c_str(), -1, &text_rect,
              DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS | DT_EDITCONTROL);
  ::SelectObject(dc, old_font);
  ::ReleaseDC(text, dc);
  const int text_width = text_rect.right - text_rect.left;
  const int text_height = text_rect.bottom - text_rect.top;

  const int content_height = std::max(icon_size, text_height);
  const int buttons_width = 2 * button_width + button_spacing;
  // Short texts leave the width to the buttons: with margins and gap of 10, an icon of 32 and a
  // text of 20 the first sum is 82, while two 75-pixel buttons 6 apart need 176.
  const int client_width = std::max(margin_x + icon_size + gap + text_width + margin_x,
                                    margin_x + buttons_width + margin_x);
  const int buttons_top = margin_y + content_height + margin_y;
  const int client_height = buttons_top + button_height + margin_y;

  ::MoveWindow(icon, margin_x, margin_y, icon_size, icon_size, FALSE);
  ::MoveWindow(text, margin_x + icon_size + gap, margin_y, text_width, text_height, FALSE);
  const int ok_left = client_width - margin_x - buttons_width;
  ::MoveWindow(ok, ok_left, buttons_top, button_width, button_height, FALSE);
  ::MoveWindow(abort, ok_left + button_width + button_spacing, buttons_top, button_width,
               button_height, FALSE);

  RECT frame = {0, 0, client_width, client_height};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  RECT area;
  HWND owner = ::GetWindow(dialog, GW_OWNER);
  // A hidden owner gives no useful place, so the monitor's work area, without the taskbar, is used
  // instead.
  if (owner != nullptr && ::IsWindowVisible(owner)) {
    ::GetWindowRect(owner, &area);
  } else {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
    area = monitor.rcWork;
  }
  ::SetWindowPos(dialog, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM w_param, LPARAM /*l_param*/) {
  switch (message) {
    case WM_INITDIALOG: {
      const HICON icon = ::LoadIconW(nullptr, IDI_ERROR);
      ::SendDlgItemMessageW(dialog, kIconId, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
      LayOut(dialog);
      ::MessageBeep(MB_ICONHAND);
      // OK has the focus and is the default button.
      ::SetFocus(::GetDlgItem(dialog, IDOK));
      // FALSE keeps the focus set above; TRUE would let the system choose the control.
      return FALSE;
    }
    case WM_COMMAND:
      switch (LOWORD(w_param)) {
        case IDABORT:
          ::EndDialog(dialog, IDABORT);
          return TRUE;
        case IDOK:
        case IDCANCEL:  // Escape and the close box: the same as OK
          ::EndDialog(dialog, IDOK);
          return TRUE;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

ErrorAnswer ShowErrorMessageBox(HWND owner, const std::string& caption, const std::string& text) {
  const std::wstring wide_caption = platform::WideText(caption);
  const std::wstring wide_text = platform::WideText(text);
  DialogTemplate dialog(DS_SHELLFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                        wide_caption, 8, L"MS Shell Dlg");
  dialog.AddControl(kStaticClass, SS_ICON, kIconId, L"");
  // These styles mirror the DrawTextW flags in LayOut. Change both together, or the measured size
  // no longer fits what is shown, for instance with an '&' in the text.
  dialog.AddControl(kStaticClass, SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, kTextId,
                    wide_text.c_str());
  dialog.AddControl(kButtonClass, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, L"OK");
  dialog.AddControl(kButtonClass, BS_PUSHBUTTON | WS_TABSTOP, IDABORT, L"Abort");
  const INT_PTR answer =
      ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), dialog.Get(), owner, DialogProc, 0);
  if (answer == -1) {
    // The dialog could not be made: the message still reaches the user; the answer is OK.
    ::MessageBoxW(owner, wide_text.c_str(), wide_caption.c_str(), MB_OK | MB_ICONERROR);
  }
  // Everything but IDABORT counts as OK, including the -1 left after the fallback box.
  return answer == IDABORT ? ErrorAnswer::kAbort : ErrorAnswer::kOk;
}

}  // namespace orva
