// The grid's cells as text for the user's tools, the same on every face: what a cell draws, what
// copying it puts on the clipboard, and what a screen reader reads for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "configuration_table.h"

namespace orva {

// The longest text a cell draws, in bytes: more than the widest cell of any screen can show, and
// short enough that laying it out takes no noticeable time however long the value is.
inline constexpr std::size_t kMaxShownCellBytes = 4096;

// The grid's name for screen readers.
inline constexpr std::string_view kGridAccessibleName = "Configuration";

// `text` as a cell draws it: whole up to kMaxShownCellBytes, else cut before the UTF-8 sequence
// that would pass that length, with "..." (U+2026) in place of the rest.
std::string ShownCellText(std::string_view text);

// `text` as copying a cell puts it on the clipboard, as the IDE's own grid does: a text holding
// a tab, CR or LF goes inside double quotes, each double quote in it doubled; any other text
// goes as it is.
std::string CopiedCellText(std::string_view text);

// What a screen reader reads for the cell at (column, row) of `table`: a key cell its key, a
// value cell its key and its value as shown ("SdkPath: /opt/sdk"), the title row its title.
std::string AccessibleCellText(const ConfigurationTable& table, int column, int row);

}  // namespace orva
