// The seven values of a configuration table as one array, for tests that compare whole tables.
#pragma once

#include <array>
#include <string>

#include "configuration_table.h"

namespace orva::test {

using Values = std::array<std::string, kEntryCount>;

inline Values TableValues(const ConfigurationTable& table) {
  Values values;
  for (int row = kFirstRow; row <= kLastRow; ++row) values[EntryIndex(row)] = table.Value(row);
  return values;
}

inline ConfigurationTable TableWith(const Values& values) {
  ConfigurationTable table;
  for (int row = kFirstRow; row <= kLastRow; ++row) table.SetValue(row, values[EntryIndex(row)]);
  return table;
}

}  // namespace orva::test
