// TValueListEditor: the key/value grid. It shows a ConfigurationTable: row 0 is the title row
// "Key" / "Value" (drawn with grid lines like the data rows, but the current cell never goes
// there), rows 1 to 7 the entries. Display-only: nothing typed, clicked or deleted changes a cell.
// A cell draws at most the start of a long value; copying it gives the whole value. The key
// column keeps its design width unless the grid's font needs more for the widest key.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <string>

#include "configuration_table.h"

namespace orva {

class ConfigurationTableModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit ConfigurationTableModel(ConfigurationTable& table, QObject* parent = nullptr);
  ~ConfigurationTableModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  ConfigurationTable& table_;
};

class TValueListEditor : public QTableView {
  Q_OBJECT

 public:
  static constexpr int kRowHeight = 24;

  explicit TValueListEditor(QWidget* parent = nullptr);

  // Shows `table`, which must outlive the grid; the current cell becomes column 1 of row 1.
  void SetTable(ConfigurationTable& table);

  // The text of the cell at (column, row); row 0 is the title row. The handlers change cells
  // through the table the grid shows.
  std::string Cells(int column, int row) const;

  int Col() const { return currentIndex().column(); }
  int Row() const { return currentIndex().row(); }

  // Puts the current cell's whole text on the clipboard, as CopiedCellText gives it; Ctrl+C and
  // the context menu's "Copy" do this, and neither changes the grid.
  void CopyCurrentCell();

 protected:
  // Typing does not even move the current cell (no search by typed letters).
  void keyboardSearch(const QString& search) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  // A new font or style measures the keys again.
  void changeEvent(QEvent* event) override;

 private:
  void SizeKeyColumn();

  ConfigurationTable* table_ = nullptr;
  ConfigurationTableModel* model_ = nullptr;
};

}  // namespace orva
