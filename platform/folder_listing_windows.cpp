#include "platform/folder_listing.h"

#include "platform/error_details.h"
#include "platform/last_error_windows.h"
#include "platform/wide_names_windows.h"
#include "platform/wide_text_windows.h"
#include "platform/windows_api.h"

namespace orva::platform {

bool IsExistingFolder(const std::string& name) {
  std::wstring wide;
  if (name.empty() || WideName(name, wide) != 0) return false;
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsSymbolicLink(const std::string& name) {
  std::wstring wide;
  if (name.empty() || WideName(name, wide) != 0) return false;
  DWORD attributes = ::GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

ErrorCode ListFolder(const Folder& folder, std::vector<FolderEntry>& entries) {
  entries.clear();
  std::wstring pattern;
  if (ErrorCode code = WideName(JoinName(folder.Name(), "*"), pattern)) return code;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    ErrorCode code = LastError();
    return code == ERROR_FILE_NOT_FOUND ? 0 : code;  // an empty drive root lists nothing
  }
  ErrorCode result = 0;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    FolderEntry entry;
    // A name with no UTF-8 form could only be guessed at, and the guess may name another file:
    // the folder is reported as not listed instead.
    if (ErrorCode code = Utf8Name(name, entry.name)) {
      result = code;
      break;
    }
    const DWORD attributes = found.dwFileAttributes;
    entry.is_folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.is_file = !entry.is_folder && (attributes & FILE_ATTRIBUTE_DEVICE) == 0;
    entry.is_link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.is_hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    // Whose a link or junction is and where it leads would take the file's security information
    // to tell: it counts as no one's, and its target is left empty.
    entries.push_back(std::move(entry));
  } while (::FindNextFileW(search, &found));
  if (DWORD code = ::GetLastError(); result == 0 && code != ERROR_NO_MORE_FILES) {
    result = static_cast<ErrorCode>(code);
  }
  ::FindClose(search);
  return result;
}

bool IsUnlistedLink(const Folder& folder, const FolderEntry& entry) {
  std::wstring wide;
  return !entry.is_link && WideName(JoinName(folder.Name(), entry.name), wide) == 0 &&
         IsUnreportedLink(wide);
}

ErrorCode FileIdentity(const std::string& name, std::string& identity) {
  std::wstring wide;
  if (ErrorCode code = WideName(name, wide)) return code;
  HANDLE file =
      ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return LastError();
  BY_HANDLE_FILE_INFORMATION info;
  const BOOL known = ::GetFileInformationByHandle(file, &info);
  const ErrorCode code = known ? 0 : LastError();
  ::CloseHandle(file);
  if (code != 0) return code;
  identity = std::to_string(info.dwVolumeSerialNumber) + ":" +
             std::to_string((static_cast<unsigned long long>(info.nFileIndexHigh) << 32) |
                            info.nFileIndexLow);
  return 0;
}

ErrorCode FileIdentity(const FileAt& file, std::string& identity) {
  const std::string name = JoinName(file.folder.Name(), file.name);
  std::wstring wide;
  if (ErrorCode code = WideName(name, wide)) return code;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  if (!file.follow_links && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return kChangedSinceFound;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ERROR_ACCESS_DENIED;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return kNotRegularFile;
  return FileIdentity(name, identity);
}

std::string JoinName(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return last == '\\' || last == '/' || last == ':' ? folder + name : folder + "\\" + name;
}

}  // namespace orva::platform
