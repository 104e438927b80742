/*
 * Moves an IniFile model between memory and disk as one byte string, with the same size limit in
 * both directions. Reading goes through ReadBytes, which picks the platform call, and then
 * IniFile::Parse. Writing serialises the model first, measures the result and only then replaces
 * the file. Platform error codes leave here as FileOpenError from reads and FileCreateError from
 * writes.
 */
#include "settings_file.h"

#include "errors.h"
#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/staged_file.h"

namespace orva {

namespace {

platform::ErrorCode ReadBytes(const std::string& file_name, std::string& bytes, SettingsRead read) {
  return read == SettingsRead::kTakeValues
             ? platform::ReadOwnWholeFile(file_name, bytes, kMaxSettingsFileSize)
             : platform::ReadWholeFile(file_name, bytes, kMaxSettingsFileSize);
}

}  // namespace

IniFile ReadSettingsFile(const std::string& file_name, const std::string& shown_name,
                         SettingsRead read) {
  if (!platform::IsExistingFile(file_name)) return IniFile();
  std::string bytes;
  platform::ErrorCode code = ReadBytes(file_name, bytes, read);
  if (code == 0) return IniFile::Parse(bytes);
  // Gone between the two looks: the same as never there.
  if (!platform::IsExistingFile(file_name)) return IniFile();
  throw FileOpenError(shown_name.empty() ? file_name : shown_name, platform::ErrorText(code));
}

IniFile ReadExistingSettingsFile(const std::string& file_name) {
  std::string bytes;
  // Any nonzero code is a failure. Nothing asks beforehand whether the file exists, so a missing
  // one ends here too.
  if (platform::ErrorCode code = ReadBytes(file_name, bytes, SettingsRead::kTakeValues)) {
    throw FileOpenError(file_name, platform::ErrorText(code));
  }
  return IniFile::Parse(bytes);
}

namespace {

[[noreturn]] void ThrowTooLarge(const std::string& shown_name) {
  throw FileCreateError(shown_name, platform::ErrorText(platform::FileTooLargeError()));
}

}  // namespace

void CheckSettingsFileSize(const IniFile& model, const std::string& shown_name) {
  if (model.Serialise().size() > kMaxSettingsFileSize) ThrowTooLarge(shown_name);
}

void WriteSettingsFile(const std::string& file_name, const IniFile& model,
                       const std::string& shown_name) {
  const std::string& name = shown_name.empty() ? file_name : shown_name;
  const std::string bytes = model.Serialise();
  // Measures the very bytes that are written below. A model of exactly 4194304 bytes passes; one
  // byte more throws before the file is touched.
  if (bytes.size() > kMaxSettingsFileSize) ThrowTooLarge(name);
  if (platform::ErrorCode code = platform::ReplaceFileWhole(file_name, bytes)) {
    throw FileCreateError(name, platform::ErrorText(code));
  }
}

}  // namespace orva
