#include "configuration_table.h"

namespace orva {

ConfigurationTable::ConfigurationTable() {
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    cells_[row - 1][kKeyColumn] = std::string(kConfigurationKeys[row - 1]);
  }
}

std::string_view ConfigurationTable::Cell(int column, int row) const {
  if (row == 0 && column == kKeyColumn) return "Key";
  if (row == 0 && column == kValueColumn) return "Value";
  if (!IsEntry(column, row)) return {};
  return cells_[row - 1][column];
}

void ConfigurationTable::SetCell(int column, int row, std::string_view text) {
  if (!IsEntry(column, row)) return;
  cells_[row - 1][column].assign(text);
  if (listener_) listener_(column, row);
}

}  // namespace orva
