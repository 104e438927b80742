// The configuration table: seven fixed keys, each with a UTF-8 text value, addressed like the
// grid that shows it - by column (0 key, 1 value) and row (0 the title row, 1 to 7 the entries).
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace orva {

inline constexpr int kTitleRow = 0;
inline constexpr int kFirstRow = 1;
inline constexpr int kLastRow = 7;
// The entries alone (rows 1 to 7): the length of every per-entry list.
inline constexpr int kEntryCount = kLastRow - kFirstRow + 1;
// The rows a grid shows: the title row and the entries.
inline constexpr int kGridRowCount = kEntryCount + 1;

inline constexpr int kKeyColumn = 0;
inline constexpr int kValueColumn = 1;
inline constexpr int kColumnCount = 2;

// The keys of rows 1 to 7, in table order.
inline constexpr std::array<std::string_view, kEntryCount> kConfigurationKeys = {
    "BuildSystem", "NdkPath", "SdkPath", "Filename", "Libraries", "TargetCPU", "CustomOptions"};

// The rows the transfer itself looks at, beyond copying each value to its place.
inline constexpr int kBuildSystemRow = 1;
inline constexpr int kNdkPathRow = 2;
inline constexpr int kSdkPathRow = 3;

// The index of row 1 to 7 in a per-entry list (kConfigurationKeys and the like).
inline constexpr std::size_t EntryIndex(int row) {
  return static_cast<std::size_t>(row - kFirstRow);
}

class ConfigurationTable {
 public:
  // The seven keys with empty values.
  ConfigurationTable();

  // The text of a cell; row 0 reads "Key" / "Value". Outside the table: empty.
  std::string_view Cell(int column, int row) const;
  // Replaces the text of a cell of rows 1 to 7; the title row and cells outside stay as they are.
  void SetCell(int column, int row, std::string_view text);

  std::string_view Value(int row) const { return Cell(kValueColumn, row); }
  void SetValue(int row, std::string_view text) { SetCell(kValueColumn, row, text); }
  std::string_view Key(int row) const { return Cell(kKeyColumn, row); }

  // Called after every cell change, so a grid that shows the table can repaint that cell.
  void SetChangeListener(std::function<void(int column, int row)> listener) {
    listener_ = std::move(listener);
  }

 private:
  static bool IsEntry(int column, int row) {
    return row >= kFirstRow && row <= kLastRow && (column == kKeyColumn || column == kValueColumn);
  }
  std::array<std::array<std::string, kColumnCount>, kEntryCount> cells_;
  std::function<void(int, int)> listener_;
};

}  // namespace orva
