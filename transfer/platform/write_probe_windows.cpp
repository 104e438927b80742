#include "write_probe.h"

#include "platform/wide_names_windows.h"
#include "platform/wide_text_windows.h"

namespace orva::platform {

ErrorCode ProbeReplaceFile(const std::string& name) {
  if (name.empty()) return ERROR_PATH_NOT_FOUND;
  std::wstring target;
  if (ErrorCode code = WideName(name, target)) return code;
  if (ErrorCode code = FullWideName(target)) return code;

  DWORD attributes = ::GetFileAttributesW(target.c_str());
  const bool had_file = attributes != INVALID_FILE_ATTRIBUTES;
  if (had_file) {
    if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
      return ERROR_ACCESS_DENIED;
    }
    // Opening for writing without writing changes neither the content nor the times; it fails
    // as the write would on the file's access list or on another program's hold.
    Handle file(::CreateFileW(target.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return LastError();
    if (::GetFileType(file.get()) != FILE_TYPE_DISK) return NotRegularFileError();
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
      target = FinalWideName(file.get(), target);
  } else if (ErrorCode code = LastError(); code != ERROR_FILE_NOT_FOUND) {
    return code;  // a missing folder, a file where a folder should be
  }

  // The new content goes into a new file beside the old one, so the folder must take a file.
  std::size_t last = target.find_last_of(L"\\/");
  if (last == std::wstring::npos) return 0;
  const std::wstring folder = target.substr(0, last + 1);
  Handle directory(::CreateFileW(folder.c_str(), FILE_ADD_FILE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (directory.valid()) return 0;
  const ErrorCode refused = LastError();
  // A file that may be written (opened for writing above) is then rewritten in place.
  return had_file && refused == ERROR_ACCESS_DENIED ? 0 : refused;
}

}  // namespace orva::platform
