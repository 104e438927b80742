// The stored values and the configuration table side by side: stored value i belongs to table
// row i + 1 by position alone. The window's two store handlers are these copies; the
// command-line companion reads a settings file straight into a table.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "configuration_table.h"
#include "errors.h"
#include "ini_file.h"
#include "stored_values.h"

namespace orva {

// A value too long for the settings file to keep (kMaxStoredValueSize), e.g.
// "Libraries: the value is 5242880 bytes long; the settings file keeps values of up to 65536
// bytes".
class UnstorableValueError : public Error {
 public:
  UnstorableValueError(std::string_view key, std::size_t size);
};

// Throws UnstorableValueError for the first value of rows 1 to 7, in table order, that is longer
// than the settings file keeps. The window checks what it reads before the grid takes it.
void CheckStorableValues(const ConfigurationTable& table);

// The restore handler's copy: for i = 0..6, the key cell of row i + 1 gets the Name of stored
// value i, then its value cell gets the Value.
void CopyStoredValuesToTable(const TStoredValues& values, ConfigurationTable& table);

// The save handler's copy: for i = 0..6, stored value i gets the key cell of row i + 1 as its
// Name (DuplicateNameError if another value bears it), then the value cell as its Value.
void CopyTableToStoredValues(const ConfigurationTable& table, TStoredValues& values);

// Fills the value cells of rows 1 to 7 from section "ORVA_MELOX" of `ini_file_name`, reading each
// key as the store's Restore does; a row whose entry is missing keeps its value. Unlike Restore,
// a missing file (or a folder of that name) is an error, since the caller named the file on
// purpose: FileOpenError, as for an existing file that cannot be read.
void ReadStoredConfiguration(const std::string& ini_file_name, ConfigurationTable& table);

// The same fill from a settings file already read; false (and the table untouched) when the
// section holds none of the seven keys.
bool TakeStoredConfiguration(const IniFile& model, ConfigurationTable& table);

}  // namespace orva
