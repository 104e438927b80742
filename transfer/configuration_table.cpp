/*
 * Stores the table's texts: the constructor fills the key column, Cell answers the title row from
 * literals, and cells outside the table read as empty and ignore writes.
 */
#include "configuration_table.h"

namespace orva {

ConfigurationTable::ConfigurationTable() {
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    cells_[EntryIndex(row)][kKeyColumn] = std::string(kConfigurationKeys[EntryIndex(row)]);
  }
}

std::string_view ConfigurationTable::Cell(int column, int row) const {
  if (row == kTitleRow && column == kKeyColumn) return "Key";
  if (row == kTitleRow && column == kValueColumn) return "Value";
  if (!IsEntry(column, row)) return {};
  return cells_[EntryIndex(row)][column];
}

void ConfigurationTable::SetCell(int column, int row, std::string_view text) {
  if (!IsEntry(column, row)) return;
  cells_[EntryIndex(row)][column].assign(text);
  // Runs after the text is stored, even if it is unchanged.
  if (listener_) listener_(column, row);
}

}  // namespace orva
