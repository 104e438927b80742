#include "value_list_editor.h"

#include <commctrl.h>

#include <cstring>

#include "cell_text.h"
#include "dpi.h"
#include "grid_columns.h"
#include "platform/wide_text_windows.h"

namespace orva {
namespace {

constexpr UINT_PTR kSubclassId = 1;
constexpr UINT kCopyCommand = 1;

// The title row is the header, so the list's items are the entries alone.
int ItemOfRow(int row) { return row - kFirstRow; }

}  // namespace

TValueListEditor::TValueListEditor(HWND parent, int control_id) {
  // No LVS_EDITLABELS: nothing can be typed into a cell.
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL |
                      LVS_SHOWSELALWAYS | LVS_NOSORTHEADER;
  // A list view draws no text of its own; its window text is the name screen readers give it.
  const std::wstring name = platform::WideText(kGridAccessibleName);
  list_view_ = ::CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, name.c_str(), style, 0, 0, 0, 0,
                                 parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(control_id)),
                                 ::GetModuleHandleW(nullptr), nullptr);
  if (list_view_ == nullptr) return;
  // The list view's own grid lines would also cross the empty space under the rows, and its
  // selection is a whole row: both are drawn here instead (CustomDraw).
  ListView_SetExtendedListViewStyle(list_view_, LVS_EX_DOUBLEBUFFER);
  // The title row: header items that cannot be dragged to another width.
  if (HWND header = ListView_GetHeader(list_view_)) {
    ::SetWindowLongPtrW(header, GWL_STYLE, ::GetWindowLongPtrW(header, GWL_STYLE) | HDS_NOSIZING);
  }
  for (int column = kKeyColumn; column <= kValueColumn; ++column) {
    std::wstring title = platform::WideText(ConfigurationTable().Cell(column, kTitleRow));
    LVCOLUMNW item = {};
    item.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    item.pszText = title.data();
    item.cx = kKeyColumnDesignWidth;
    item.iSubItem = column;
    ListView_InsertColumn(list_view_, column, &item);
  }
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    LVITEMW item = {};
    item.mask = LVIF_TEXT;
    item.iItem = ItemOfRow(row);
    item.pszText = const_cast<wchar_t*>(L"");
    ListView_InsertItem(list_view_, &item);
  }
  ::SetWindowSubclass(list_view_, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this));
}

TValueListEditor::~TValueListEditor() {
  if (table_ != nullptr) table_->SetChangeListener(nullptr);
  if (list_view_ != nullptr) ::RemoveWindowSubclass(list_view_, SubclassProc, kSubclassId);
}

void TValueListEditor::SetTable(ConfigurationTable& table) {
  if (table_ != nullptr) table_->SetChangeListener(nullptr);
  table_ = &table;
  table_->SetChangeListener([this](int column, int row) { ShowCell(column, row); });
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    ShowCell(kKeyColumn, row);
    ShowCell(kValueColumn, row);
  }
  MeasureKeys();
  MoveTo(kValueColumn, kFirstRow);
}

void TValueListEditor::MoveTo(int column, int row) {
  if (column < kKeyColumn || column > kValueColumn || row < kFirstRow || row > kLastRow) return;
  column_ = column;
  row_ = row;
  // The row holds the list view's focus mark, so that accessibility clients that ask the list
  // view find the current row; it is drawn as before (CustomDraw).
  ListView_SetItemState(list_view_, ItemOfRow(row), LVIS_FOCUSED, LVIS_FOCUSED);
  ListView_EnsureVisible(list_view_, ItemOfRow(row), FALSE);
  ::InvalidateRect(list_view_, nullptr, FALSE);
  ReportCurrentCell();
}

void TValueListEditor::ReportCurrentCell() {
  // The list view knows nothing of the cell drawn as current, so it tells no one when that
  // moves: the grid does, naming the row's item (children count from 1).
  const LONG child = ItemOfRow(row_) + 1;
  if (::GetFocus() == list_view_) {
    ::NotifyWinEvent(EVENT_OBJECT_FOCUS, list_view_, OBJID_CLIENT, child);
  }
  ::NotifyWinEvent(EVENT_OBJECT_SELECTION, list_view_, OBJID_CLIENT, child);
}

void TValueListEditor::CopyCurrentCell() {
  if (table_ == nullptr) return;
  const std::wstring text = platform::WideText(CopiedCellText(table_->Cell(column_, row_)));
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return;
  void* data = ::GlobalLock(memory);
  if (data == nullptr) {
    ::GlobalFree(memory);
    return;
  }
  std::memcpy(data, text.c_str(), bytes);
  ::GlobalUnlock(memory);
  // Like the Qt face, a clipboard that another program holds open takes nothing and says
  // nothing.
  if (!::OpenClipboard(list_view_)) {
    ::GlobalFree(memory);
    return;
  }
  ::EmptyClipboard();
  if (::SetClipboardData(CF_UNICODETEXT, memory) == nullptr) ::GlobalFree(memory);
  ::CloseClipboard();
}

void TValueListEditor::ShowContextMenu(POINT screen) {
  HMENU menu = ::CreatePopupMenu();
  if (menu == nullptr) return;
  ::AppendMenuW(menu, MF_STRING, kCopyCommand, L"Copy\tCtrl+C");
  const UINT chosen =
      static_cast<UINT>(::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                         screen.x, screen.y, 0, list_view_, nullptr));
  ::DestroyMenu(menu);
  if (chosen == kCopyCommand) CopyCurrentCell();
}

POINT TValueListEditor::CurrentCellCentre() const {
  RECT cell = {};
  cell.top = column_;
  cell.left = LVIR_LABEL;
  ::SendMessageW(list_view_, LVM_GETSUBITEMRECT, static_cast<WPARAM>(ItemOfRow(row_)),
                 reinterpret_cast<LPARAM>(&cell));
  if (column_ == kKeyColumn) {
    // The first column's sub-item rectangle is the whole row's; its own width is the column's.
    cell.right = cell.left + ListView_GetColumnWidth(list_view_, kKeyColumn);
  }
  POINT centre = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  ::ClientToScreen(list_view_, &centre);
  return centre;
}

bool TValueListEditor::Notify(const NMHDR& header, LRESULT& result) {
  if (header.hwndFrom != list_view_ || header.code != NM_CUSTOMDRAW) return false;
  result = CustomDraw(*reinterpret_cast<NMLVCUSTOMDRAW*>(const_cast<NMHDR*>(&header)));
  return true;
}

LRESULT TValueListEditor::CustomDraw(NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      // The current row's focus mark is for accessibility clients only: no focus rectangle.
      draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_FOCUS);
      return CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      // No item is ever selected; the current cell alone takes the selection colours.
      const bool current =
          static_cast<int>(draw.nmcd.dwItemSpec) == ItemOfRow(row_) && draw.iSubItem == column_;
      draw.clrText = ::GetSysColor(current ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
      draw.clrTextBk = ::GetSysColor(current ? COLOR_HIGHLIGHT : COLOR_WINDOW);
      return CDRF_NEWFONT;
    }
    case CDDS_ITEMPOSTPAINT:
      DrawLines(draw.nmcd.hdc, static_cast<int>(draw.nmcd.dwItemSpec));
      return CDRF_DODEFAULT;
    default:
      return CDRF_DODEFAULT;
  }
}

void TValueListEditor::DrawLines(HDC dc, int item) {
  // A line under the row and one right of each cell, so the lines end with the last row.
  RECT row = {};
  row.left = LVIR_BOUNDS;
  if (!::SendMessageW(list_view_, LVM_GETITEMRECT, static_cast<WPARAM>(item),
                      reinterpret_cast<LPARAM>(&row))) {
    return;
  }
  HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_3DFACE));
  HGDIOBJ old_pen = ::SelectObject(dc, pen);
  int right = row.left;
  for (int column = kKeyColumn; column <= kValueColumn; ++column) {
    right += ListView_GetColumnWidth(list_view_, column);
    ::MoveToEx(dc, right - 1, row.top, nullptr);
    ::LineTo(dc, right - 1, row.bottom);
  }
  ::MoveToEx(dc, row.left, row.bottom - 1, nullptr);
  ::LineTo(dc, right, row.bottom - 1);
  ::SelectObject(dc, old_pen);
  ::DeleteObject(pen);
}

std::string TValueListEditor::Cells(int column, int row) const {
  return table_ == nullptr ? std::string() : std::string(table_->Cell(column, row));
}

void TValueListEditor::ShowCell(int column, int row) {
  if (table_ == nullptr || row < kFirstRow || row > kLastRow) return;
  // Only the start of a long value is drawn; laying out megabytes at every paint would freeze
  // the window.
  std::wstring text = platform::WideText(ShownCellText(table_->Cell(column, row)));
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = text.data();
  ::SendMessageW(list_view_, LVM_SETITEMTEXTW, static_cast<WPARAM>(ItemOfRow(row)),
                 reinterpret_cast<LPARAM>(&item));
}

void TValueListEditor::SetBounds(const RECT& bounds, UINT dpi) {
  dpi_ = dpi;
  ::MoveWindow(list_view_, bounds.left, bounds.top, bounds.right - bounds.left,
               bounds.bottom - bounds.top, TRUE);
  SizeColumns();
}

void TValueListEditor::SetFont(HFONT font) {
  ::SendMessageW(list_view_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  MeasureKeys();
}

void TValueListEditor::MeasureKeys() {
  // The list view's own measure: the column as wide as its widest text in its font, with the
  // margins it draws around a label.
  ListView_SetColumnWidth(list_view_, kKeyColumn, LVSCW_AUTOSIZE);
  widest_key_ = ListView_GetColumnWidth(list_view_, kKeyColumn);
  SizeColumns();
}

void TValueListEditor::SizeColumns() {
  RECT client;
  ::GetClientRect(list_view_, &client);
  const int key_width = KeyColumnWidth(win32::Scale(kKeyColumnDesignWidth, dpi_), widest_key_);
  ListView_SetColumnWidth(list_view_, kKeyColumn, key_width);
  ListView_SetColumnWidth(list_view_, kValueColumn,
                          ValueColumnWidth(client.right - client.left, key_width));
}

LRESULT CALLBACK TValueListEditor::SubclassProc(HWND window, UINT message, WPARAM w_param,
                                                LPARAM l_param, UINT_PTR /*id*/, DWORD_PTR data) {
  auto* grid = reinterpret_cast<TValueListEditor*>(data);
  switch (message) {
    case WM_NOTIFY: {
      // The header tells its list view first: no dragging or double-clicking a divider.
      const auto* header = reinterpret_cast<const NMHDR*>(l_param);
      if (header->code == HDN_BEGINTRACKW || header->code == HDN_BEGINTRACKA ||
          header->code == HDN_DIVIDERDBLCLICKW || header->code == HDN_DIVIDERDBLCLICKA) {
        return TRUE;
      }
      break;
    }
    case WM_CHAR:
      // Typing does not search the rows: nothing typed has any effect on the grid.
      return 0;
    case WM_CONTEXTMENU: {
      // From the keyboard (no position) the menu opens at the current cell.
      POINT at = {static_cast<short>(LOWORD(l_param)), static_cast<short>(HIWORD(l_param))};
      if (at.x == -1 && at.y == -1) at = grid->CurrentCellCentre();
      grid->ShowContextMenu(at);
      return 0;
    }
    case WM_RBUTTONUP: {
      // The press made the cell under it current; the list view never saw it, so the menu is
      // asked for here.
      POINT at = {static_cast<short>(LOWORD(l_param)), static_cast<short>(HIWORD(l_param))};
      ::ClientToScreen(window, &at);
      ::SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                     MAKELPARAM(at.x, at.y));
      return 0;
    }
    case WM_SETFOCUS: {
      const LRESULT result = ::DefSubclassProc(window, message, w_param, l_param);
      grid->ReportCurrentCell();
      return result;
    }
    case WM_KEYDOWN:
      // Ctrl+C copies the current cell, as in the IDE's grid.
      if (w_param == 'C' && ::GetKeyState(VK_CONTROL) < 0 && ::GetKeyState(VK_MENU) >= 0) {
        grid->CopyCurrentCell();
        return 0;
      }
      // The grid moves its current cell itself: the list view's own keys would select rows.
      switch (w_param) {
        case VK_LEFT:
          grid->MoveTo(kKeyColumn, grid->row_);
          return 0;
        case VK_RIGHT:
          grid->MoveTo(kValueColumn, grid->row_);
          return 0;
        case VK_UP:
          grid->MoveTo(grid->column_, grid->row_ - 1);
          return 0;
        case VK_DOWN:
          grid->MoveTo(grid->column_, grid->row_ + 1);
          return 0;
        case VK_PRIOR:
        case VK_HOME:
          grid->MoveTo(grid->column_, kFirstRow);
          return 0;
        case VK_NEXT:
        case VK_END:
          grid->MoveTo(grid->column_, kLastRow);
          return 0;
        case VK_ADD:
          // Ctrl with the keypad's plus would size every column to its text.
          if (::GetKeyState(VK_CONTROL) < 0) return 0;
          break;
        default:
          break;
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: {
      // A click makes the cell under it current and takes the focus; below the rows it only
      // takes the focus. The list view never sees it, so it never selects a row.
      LVHITTESTINFO hit = {};
      hit.pt = {static_cast<short>(LOWORD(l_param)), static_cast<short>(HIWORD(l_param))};
      if (ListView_SubItemHitTest(window, &hit) >= 0) {
        grid->MoveTo(hit.iSubItem, hit.iItem + kFirstRow);
      }
      ::SetFocus(window);
      return 0;
    }
    case WM_SIZE: {
      const LRESULT result = ::DefSubclassProc(window, message, w_param, l_param);
      grid->SizeColumns();
      return result;
    }
    default:
      break;
  }
  return ::DefSubclassProc(window, message, w_param, l_param);
}

}  // namespace orva
