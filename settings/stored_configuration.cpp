/*
 * Carries the seven configuration values between a table and its two other homes, the stored value
 * list and the settings file model. The list copies pair by position, whatever the names are,
 * while the fill from a model looks each row's key up and decodes the text found.
 */
#include "stored_configuration.h"

#include <algorithm>

#include "settings_file.h"
#include "stored_text.h"

namespace orva {
namespace {

// The shorter side sets the count: with three stored values, rows 1 to 3 are copied and rows 4 to
// 7 stay as they were.
std::size_t PairedCount(const TStoredValues& values) {
  return std::min(values.Count(), static_cast<std::size_t>(kEntryCount));
}

}  // namespace

UnstorableValueError::UnstorableValueError(std::string_view key, std::size_t size)
    : Error(std::string(key) + ": the value is " + std::to_string(size) +
            " bytes long; the settings file keeps values of up to " +
            std::to_string(kMaxStoredValueSize) + " bytes") {}

void CheckStorableValues(const ConfigurationTable& table) {
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const std::size_t size = table.Value(row).size();
    if (size > kMaxStoredValueSize) {
      throw UnstorableValueError(kConfigurationKeys[EntryIndex(row)], size);
    }
  }
}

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
    // The name is compared with the current names of all other values, including those not copied
    // yet. A throw here leaves the earlier rows copied and this value unchanged.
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
    if (auto text = model.FindValue(kSettingsSection, kConfigurationKeys[EntryIndex(row)])) {
      table.SetValue(row, DecodeStoredText(*text));
      found = true;
    }
  }
  return found;
}

}  // namespace orva
