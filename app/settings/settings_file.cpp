/*
 * Moves the settings model between disk and memory, always as a whole file. The two readers share
 * the size cap and differ in how they treat a missing file; platform error codes become exceptions
 * here, with zero meaning success.
 */
#include "settings_file.h"

#include "errors.h"
#include "platform/file_system.h"

namespace orva {

IniFile ReadSettingsFile(const std::string& file_name, const std::string& shown_name) {
  if (!platform::IsExistingFile(file_name)) return IniFile();
  std::string bytes;
  platform::ErrorCode code = platform::ReadWholeFile(file_name, bytes, kMaxSettingsFileSize);
  if (code == 0) return IniFile::Parse(bytes);
  // Gone between the two looks: the same as never there.
  if (!platform::IsExistingFile(file_name)) return IniFile();
  // Reached only when the file still exists after the failed read, so the first error code is the
  // one reported.
  throw FileOpenError(shown_name.empty() ? file_name : shown_name, platform::ErrorText(code));
}

IniFile ReadExistingSettingsFile(const std::string& file_name) {
  std::string bytes;
  if (platform::ErrorCode code = platform::ReadWholeFile(file_name, bytes, kMaxSettingsFileSize)) {
    throw FileOpenError(file_name, platform::ErrorText(code));
  }
  return IniFile::Parse(bytes);
}

void WriteSettingsFile(const std::string& file_name, const IniFile& model,
                       const std::string& shown_name) {
  // The model becomes bytes in memory before the file is replaced.
  if (platform::ErrorCode code = platform::ReplaceFileWhole(file_name, model.Serialise())) {
    throw FileCreateError(shown_name.empty() ? file_name : shown_name, platform::ErrorText(code));
  }
}

}  // namespace orva
