// Reading and writing the settings file as a whole, through the platform file layer.
#pragma once

#include <cstddef>
#include <string>

#include "ini_file.h"

namespace orva {

// The window's settings file in the working directory, and its section for the seven values.
inline constexpr char kSettingsFileName[] = "ORVA_MELOX.ini";
inline constexpr char kSettingsSection[] = "ORVA_MELOX";

// The largest settings file read. The file holds a few hundred bytes; the cap keeps a damaged or
// foreign file from taking the memory of its model (many times its size for short lines).
inline constexpr std::size_t kMaxSettingsFileSize = std::size_t{4} << 20;

// The model of the file. A name that is not an existing file (nothing there, or a folder) gives
// an empty model; an existing file that cannot be read throws FileOpenError, which names the
// file as `shown_name` (the name itself when that is empty).
IniFile ReadSettingsFile(const std::string& file_name, const std::string& shown_name = {});

// As ReadSettingsFile, but a missing file (or a folder) is an error too: FileOpenError.
IniFile ReadExistingSettingsFile(const std::string& file_name);

// Replaces the file whole with the model's bytes, so it never holds a half-written model; throws
// FileCreateError when the file cannot be written (read-only file, folder, full disk...).
void WriteSettingsFile(const std::string& file_name, const IniFile& model,
                       const std::string& shown_name = {});

}  // namespace orva
