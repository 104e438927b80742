// TValueListEditor: the key/value grid as a report-style list view. The header is the title
// row "Key" / "Value", items 0 to 6 are rows 1 to 7 of the ConfigurationTable it shows. It has a
// current cell, drawn in the selection colours, that the arrow keys and the mouse move over both
// columns; no row is ever selected as a whole, and lines are drawn only around the eight rows.
// Display-only: no label editing, no typing, the key column keeps its width (the design's, or the
// widest key's in the grid's font when that needs more) and the value column takes the rest of
// the grid. A cell draws at most the start of a long value; Ctrl+C and the
// context menu copy the whole value. Screen readers read each row as its key and its value
// (the header names the columns) and hear of the current cell as it moves.
#pragma once

#include "platform/windows_api.h"

#include <commctrl.h>

#include <string>

#include "configuration_table.h"

namespace orva {

class TValueListEditor {
 public:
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

  // Puts the current cell's whole text on the clipboard, as CopiedCellText gives it; Ctrl+C and
  // the context menu's "Copy" do this, and neither changes the grid.
  void CopyCurrentCell();

  // The parent passes on the list view's notifications; true when the grid answered one.
  bool Notify(const NMHDR& header, LRESULT& result);

  // The text of the cell at (column, row); row 0 is the title row. The handlers change cells
  // through the table the grid shows.
  std::string Cells(int column, int row) const;

  // Places the grid (client coordinates of the parent) and sizes its columns for `dpi`.
  void SetBounds(const RECT& bounds, UINT dpi);
  // Draws the cells in `font` and measures the keys in it.
  void SetFont(HFONT font);

 private:
  void ShowCell(int column, int row);
  void SizeColumns();
  void MeasureKeys();
  void MoveTo(int column, int row);
  // Tells accessibility clients which row holds the current cell: the focus (while the grid has
  // it) and the selection events of its item.
  void ReportCurrentCell();
  void ShowContextMenu(POINT screen);
  POINT CurrentCellCentre() const;
  LRESULT CustomDraw(NMLVCUSTOMDRAW& draw);
  void DrawLines(HDC dc, int item);
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM w_param, LPARAM l_param,
                                       UINT_PTR id, DWORD_PTR data);

  HWND list_view_ = nullptr;
  ConfigurationTable* table_ = nullptr;
  UINT dpi_ = 96;
  int widest_key_ = 0;  // what the widest key needs in the grid's font, margins included
  int column_ = kValueColumn;
  int row_ = kFirstRow;
};

}  // namespace orva
