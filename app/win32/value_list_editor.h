// TValueListEditor: the key/value grid as a report-style list view. The header is the title
// row "Key" / "Value", items 0 to 6 are rows 1 to 7 of the ConfigurationTable it shows. It has a
// current cell, drawn in the selection colours, that the arrow keys and the mouse move over both
// columns; no row is ever selected as a whole, and lines are drawn only around the eight rows.
// Display-only: no label editing, no typing, the key column keeps its width and the value column
// takes the rest of the grid.
#pragma once

#include "platform/windows_api.h"

#include <commctrl.h>

#include <string>

#include "configuration_table.h"

namespace orva {

class TValueListEditor {
 public:
  static constexpr int kKeyColumnWidth = 100;  // at 96 DPI

  // Creates the list view as a child of `parent` (next in its tab order).
  TValueListEditor(HWND parent, int control_id);
  TValueListEditor(const TValueListEditor&) = delete;
  TValueListEditor& operator=(const TValueListEditor&) = delete;
  ~TValueListEditor();

  HWND Handle() const { return list_view_; }

  // Shows `table`, which must outlive the grid, and follows its changes; the current cell
  // becomes column 1 of row 1.
  void SetTable(ConfigurationTable& table);

  // The current cell (row 1 to 7).
  int Col() const { return column_; }
  int Row() const { return row_; }

  // The parent passes on the list view's notifications; true when the grid answered one.
  bool Notify(const NMHDR& header, LRESULT& result);

  // The text of the cell at (column, row); row 0 is the title row. The handlers change cells
  // through the table the grid shows.
  std::string Cells(int column, int row) const;

  // Places the grid (client coordinates of the parent) and sizes its columns for `dpi`.
  void SetBounds(const RECT& bounds, UINT dpi);
  void SetFont(HFONT font);

 private:
  void ShowCell(int column, int row);
  void SizeColumns();
  void MoveTo(int column, int row);
  LRESULT CustomDraw(NMLVCUSTOMDRAW& draw);
  void DrawLines(HDC dc, int item);
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                                       UINT_PTR id, DWORD_PTR data);

  HWND list_view_ = nullptr;
  ConfigurationTable* table_ = nullptr;
  UINT dpi_ = 96;
  int column_ = kValueColumn;
  int row_ = kFirstRow;
};

}  // namespace orva
