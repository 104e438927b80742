// The configuration table on its own, as the grid addresses it: by column and row.
#include "configuration_table.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace orva {
namespace {

// Row 0 is the title row, so the entries run from kFirstRow to kLastRow, and EntryIndex turns a
// grid row into an index from 0. Row 2, for example, gives index 1, which is "NdkPath". The order
// of the keys here is the order of the rows.
TEST(ConfigurationTableTest, NewTableHoldsTheTitleAndTheSevenKeys) {
  ConfigurationTable table;
  EXPECT_EQ(table.Cell(kKeyColumn, 0), "Key");
  EXPECT_EQ(table.Cell(kValueColumn, 0), "Value");
  const char* const keys[] = {"BuildSystem", "NdkPath",   "SdkPath",      "Filename",
                              "Libraries",   "TargetCPU", "CustomOptions"};
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    EXPECT_EQ(table.Cell(kKeyColumn, row), keys[EntryIndex(row)]) << row;
    EXPECT_EQ(table.Cell(kValueColumn, row), "") << row;
  }
}

struct CellCase {
  const char* name;
  friend void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }
  int column;
  int row;
  std::string text;
  std::string key_after;    // of the same row
  std::string value_after;  // of the same row
};

class ConfigurationTableCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(ConfigurationTableCellTest, WritingOneCellLeavesTheOtherAlone) {
  ConfigurationTable table;
  // The planted value shows whether a write to the key column disturbs the value beside it. For
  // row 0 this call must be ignored as well: the title cases expect "Value" afterwards, not "old".
  table.SetValue(GetParam().row, "old");
  table.SetCell(GetParam().column, GetParam().row, GetParam().text);
  EXPECT_EQ(table.Cell(kKeyColumn, GetParam().row), GetParam().key_after);
  EXPECT_EQ(table.Cell(kValueColumn, GetParam().row), GetParam().value_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, ConfigurationTableCellTest,
    ::testing::Values(CellCase{"ValueWithEqualsSign", kValueColumn, 2, "C:\\a=b\\ndk", "NdkPath",
                               "C:\\a=b\\ndk"},
                      CellCase{"EmptyValueKeepsTheKey", kValueColumn, 7, "", "CustomOptions", ""},
                      CellCase{"ValueWithLineFeed", kValueColumn, 4, "a\nb", "Filename", "a\nb"},
                      CellCase{"KeyReplacedValueKept", kKeyColumn, 3, "SdkPath", "SdkPath", "old"},
                      // The title row is no part of the table: it cannot be written.
                      CellCase{"TitleKeyStays", kKeyColumn, 0, "x", "Key", "Value"},
                      CellCase{"TitleValueStays", kValueColumn, 0, "x", "Key", "Value"}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

TEST(ConfigurationTableTest, CellsOutsideTheGridAreEmptyAndStayEmpty) {
  ConfigurationTable table;
  // The pairs lie just past each edge: one row below the last entry, one row above the title, and
  // one column right of the values.
  for (auto [column, row] : {std::pair{0, 8}, std::pair{1, -1}, std::pair{2, 1}}) {
    table.SetCell(column, row, "x");
    EXPECT_EQ(table.Cell(column, row), "") << column << "," << row;
  }
}

TEST(ConfigurationTableTest, ListenerHearsEachChangedCell) {
  ConfigurationTable table;
  std::vector<std::pair<int, int>> heard;
  table.SetChangeListener([&](int column, int row) { heard.emplace_back(column, row); });
  table.SetValue(1, "Ant");
  // Row 7 already holds this key, yet the write is heard as {0, 7}: a write counts as a change
  // even when the text stays the same.
  table.SetCell(kKeyColumn, 7, "CustomOptions");
  // The title row refuses the write, so the listener must stay silent and the list ends after two
  // entries.
  table.SetCell(kValueColumn, 0, "ignored");
  EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{1, 1}, {0, 7}}));
}

}  // namespace
}  // namespace orva
