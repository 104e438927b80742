// Reading and writing the settings file as a whole, through the platform file layer.
#pragma once

#include <cstddef>
#include <string>

#include "configuration_table.h"
#include "ini_file.h"

namespace orva {

// The window's settings file in the working directory, and its section for the seven values.
inline constexpr char kSettingsFileName[] = "ORVA_MELOX.ini";
inline constexpr char kSettingsSection[] = "ORVA_MELOX";

// The largest settings file read. The file holds a few hundred bytes; the cap keeps a damaged or
// foreign file from taking the memory of its model (many times its size for short lines).
// Nothing writes a file past it, since the next start could not read it back.
inline constexpr std::size_t kMaxSettingsFileSize = std::size_t{4} << 20;

// The longest value the window takes into its grid from a project file. Seven values this long
// in their largest stored form (a four-byte escape for every byte, each of those bytes two in
// UTF-16) stay under kMaxSettingsFileSize with room to spare, so whatever the grid holds can be
// saved and read again. Real values are paths and options of a few hundred bytes.
inline constexpr std::size_t kMaxStoredValueSize = std::size_t{64} << 10;
static_assert(kEntryCount * 4 * 2 * kMaxStoredValueSize <= kMaxSettingsFileSize * 7 / 8);

// What a read of the settings file is for: taking its values, or rewriting the file with the
// other sections it holds kept.
enum class SettingsRead {
  // Another user's file in a folder that others may write to and that is sticky (a start folder
  // such as /tmp) is refused, since that user may have put it there: its text names the owner.
  kTakeValues,
  // Such a file is read as any other: writing into it is refused anyway.
  kRewrite,
};

// The model of the file. A name that is not an existing file (nothing there, or a folder) gives
// an empty model; an existing file that cannot be read throws FileOpenError, which names the
// file as `shown_name` (the name itself when that is empty).
IniFile ReadSettingsFile(const std::string& file_name, const std::string& shown_name = {},
                         SettingsRead read = SettingsRead::kTakeValues);

// As ReadSettingsFile for the values, but a missing file (or a folder) is an error too:
// FileOpenError.
IniFile ReadExistingSettingsFile(const std::string& file_name);

// Throws FileCreateError ("file too large") when the model's bytes are more than reading accepts.
void CheckSettingsFileSize(const IniFile& model, const std::string& shown_name);

// Replaces the file whole with the model's bytes, so it never holds a half-written model; throws
// FileCreateError when the file cannot be written (read-only file, folder, full disk...) and,
// leaving the file as it is, when the bytes are more than reading accepts.
void WriteSettingsFile(const std::string& file_name, const IniFile& model,
                       const std::string& shown_name = {});

}  // namespace orva
