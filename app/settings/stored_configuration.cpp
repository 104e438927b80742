/*
 * Copies settings between stored values, table rows and a parsed file. Values and rows pair by
 * position, while the file is searched by key.
 */
#include "stored_configuration.h"

#include <algorithm>

#include "settings_file.h"
#include "stored_text.h"

namespace orva {
namespace {

std::size_t PairedCount(const TStoredValues& values) {
  // The smaller count keeps both indexes in range if the list is shorter or longer than the table.
  return std::min(values.Count(), static_cast<std::size_t>(kEntryCount));
}

}  // namespace

void CopyStoredValuesToTable(const TStoredValues& values, ConfigurationTable& table) {
  for (std::size_t i = 0; i < PairedCount(values); ++i) {
    int row = kFirstRow + static_cast<int>(i);
    table.SetCell(kKeyColumn, row, values[i].Name());
    table.SetCell(kValueColumn, row, values[i].Value());
  }
}

void CopyTableToStoredValues(const ConfigurationTable& table, TStoredValues& values) {
  for (std::size_t i = 0; i < PairedCount(values); ++i) {
    int row = kFirstRow + static_cast<int>(i);
    // Each name is checked against those the other values bear at that moment; a throw leaves
    // earlier pairs copied.
    values[i].SetName(table.Cell(kKeyColumn, row));
    values[i].SetValue(table.Cell(kValueColumn, row));
  }
}

void ReadStoredConfiguration(const std::string& ini_file_name, ConfigurationTable& table) {
  TakeStoredConfiguration(ReadExistingSettingsFile(ini_file_name), table);
}

bool TakeStoredConfiguration(const IniFile& model, ConfigurationTable& table) {
  bool found = false;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    // The key comes from the fixed list, not from the row's key cell.
    if (auto text = model.FindValue(kSettingsSection, kConfigurationKeys[EntryIndex(row)])) {
      table.SetValue(row, DecodeStoredText(*text));
      found = true;
    }
  }
  return found;
}

}  // namespace orva
