#include "value_list_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPalette>
#include <QScrollBar>

#include "cell_text.h"
#include "grid_columns.h"

namespace orva {
namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

ConfigurationTableModel::ConfigurationTableModel(ConfigurationTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
  table_.SetChangeListener([this](int column, int row) {
    const QModelIndex cell = index(row, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
  });
}

ConfigurationTableModel::~ConfigurationTableModel() { table_.SetChangeListener(nullptr); }

int ConfigurationTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kGridRowCount;
}

int ConfigurationTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant ConfigurationTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const bool title_row = index.row() == kTitleRow;
  switch (role) {
    case Qt::DisplayRole:
      // A value may be megabytes long; laying it all out at every repaint would freeze the
      // window, and no cell shows more than its start.
      return FromUtf8(ShownCellText(table_.Cell(index.column(), index.row())));
    case Qt::AccessibleTextRole:
      return FromUtf8(AccessibleCellText(table_, index.column(), index.row()));
    case Qt::AccessibleDescriptionRole:
      return FromUtf8(table_.Cell(index.column(), kTitleRow));
    case Qt::BackgroundRole:
      // The title row looks like a header, yet keeps the grid lines of the data rows.
      return title_row ? QVariant(QApplication::palette().brush(QPalette::Button)) : QVariant();
    case Qt::ForegroundRole:
      // The title cells are disabled so the current cell cannot go there; draw them normally.
      return title_row ? QVariant(QApplication::palette().brush(QPalette::ButtonText)) : QVariant();
    default:
      return {};
  }
}

Qt::ItemFlags ConfigurationTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid() || index.row() == kTitleRow) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

TValueListEditor::TValueListEditor(QWidget* parent) : QTableView(parent) {
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setTabKeyNavigation(false);
  setShowGrid(true);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  setDragEnabled(false);
  setAcceptDrops(false);
  horizontalHeader()->hide();
  verticalHeader()->hide();
  horizontalHeader()->setMinimumSectionSize(1);
  horizontalHeader()->setSectionsMovable(false);
  horizontalHeader()->setStretchLastSection(true);
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(kRowHeight);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  // The grid scrolls when the thumb is let go, not while it is dragged.
  verticalScrollBar()->setTracking(false);
  setAccessibleName(FromUtf8(kGridAccessibleName));
}

void TValueListEditor::SetTable(ConfigurationTable& table) {
  table_ = &table;
  auto* old_model = model_;
  model_ = new ConfigurationTableModel(table, this);
  setModel(model_);
  delete old_model;
  horizontalHeader()->setSectionResizeMode(kKeyColumn, QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(kValueColumn, QHeaderView::Stretch);
  SizeKeyColumn();
  setCurrentIndex(model_->index(kFirstRow, kValueColumn));
}

void TValueListEditor::SizeKeyColumn() {
  if (model_ == nullptr) return;
  // Qt's own measure of the key cells: the widest text in the grid's font with the style's
  // margins and the grid line, as the cells are drawn.
  horizontalHeader()->resizeSection(
      kKeyColumn, KeyColumnWidth(kKeyColumnDesignWidth, sizeHintForColumn(kKeyColumn)));
}

void TValueListEditor::changeEvent(QEvent* event) {
  QTableView::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
    SizeKeyColumn();
  }
}

std::string TValueListEditor::Cells(int column, int row) const {
  return table_ == nullptr ? std::string() : std::string(table_->Cell(column, row));
}

void TValueListEditor::CopyCurrentCell() {
  if (table_ == nullptr) return;
  QGuiApplication::clipboard()->setText(FromUtf8(CopiedCellText(table_->Cell(Col(), Row()))));
}

void TValueListEditor::keyboardSearch(const QString& /*search*/) {}

void TValueListEditor::keyPressEvent(QKeyEvent* event) {
  // Qt's own copy would take the shown text, cut short and unquoted.
  if (event->matches(QKeySequence::Copy)) {
    CopyCurrentCell();
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

void TValueListEditor::contextMenuEvent(QContextMenuEvent* event) {
  // A click has made the cell under the mouse current already; from the keyboard the menu opens
  // at the current cell.
  QPoint at = event->globalPos();
  if (event->reason() == QContextMenuEvent::Keyboard) {
    at = viewport()->mapToGlobal(visualRect(currentIndex()).center());
  }
  QMenu menu(this);
  QAction* copy = menu.addAction(QStringLiteral("Copy"));
  copy->setShortcut(QKeySequence::Copy);
  connect(copy, &QAction::triggered, this, &TValueListEditor::CopyCurrentCell);
  menu.exec(at);
  event->accept();
}

}  // namespace orva
