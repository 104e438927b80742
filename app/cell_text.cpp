#include "cell_text.h"

namespace orva {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

std::string ShownCellText(std::string_view text) {
  if (text.size() <= kMaxShownCellBytes) return std::string(text);
  // Back to the start of the sequence that the cut would split; bytes that are not UTF-8 have
  // at most three continuation bytes in a row that matter here.
  std::size_t cut = kMaxShownCellBytes;
  for (int back = 0; back < 3 && cut > 0 && IsContinuationByte(text[cut]); ++back) --cut;
  std::string shown(text.substr(0, cut));
  shown += kEllipsis;
  return shown;
}

std::string CopiedCellText(std::string_view text) {
  if (text.find_first_of("\t\r\n") == std::string_view::npos) return std::string(text);
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

std::string AccessibleCellText(const ConfigurationTable& table, int column, int row) {
  if (row == kTitleRow || column == kKeyColumn) return std::string(table.Cell(column, row));
  std::string text(table.Key(row));
  text += ':';
  if (const std::string shown = ShownCellText(table.Value(row)); !shown.empty()) {
    text += ' ';
    text += shown;
  }
  return text;
}

}  // namespace orva
