#include "platform/replace_target_windows.h"

#include "platform/error_details.h"
#include "platform/folder_listing.h"
#include "platform/wide_names_windows.h"
#include "platform/wide_text_windows.h"

namespace orva::platform {
namespace {

// A name that a symbolic link or junction stands for, so that replacing the file rewrites its
// target and the link stays; an ordinary file keeps its own name.
std::wstring ResolveLinks(const std::wstring& name, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return name;
  Handle file(::CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() ? FinalWideName(file.get(), name) : name;
}

}  // namespace

ErrorCode CheckNoLink(const std::string& name) {
  std::wstring wide;
  if (ErrorCode code = WideName(name, wide)) return code;
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return kChangedSinceFound;
  // A Unix link that Wine shows as a plain file.
  return IsUnreportedLink(wide) ? kChangedSinceFound : 0;
}

ErrorCode FindReplaceTarget(const std::string& name, ReplaceTarget& target) {
  if (name.empty()) return ERROR_PATH_NOT_FOUND;
  std::wstring& wide = target.name;
  if (ErrorCode code = WideName(name, wide)) return code;
  if (ErrorCode code = FullWideName(wide)) return code;

  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  target.attributes = attributes;
  target.exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!target.exists) {
    const ErrorCode code = LastError();
    return code == ERROR_FILE_NOT_FOUND ? 0 : code;  // else a missing folder, a file for a folder
  }
  // The read-only attribute is checked here rather than left to the rename, which not every
  // file system refuses (nor every emulation of one).
  if ((attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return ERROR_ACCESS_DENIED;
  }
  wide = ResolveLinks(wide, attributes);
  // Fail before anything is written when the old file may not be written (its access list) or
  // another program holds it without letting others write (a sharing violation). Opening for
  // writing without writing changes neither the content nor the times.
  Handle probe(::CreateFileW(wide.c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!probe.valid()) return LastError();
  // A device or a pipe is never swapped for a plain file.
  if (::GetFileType(probe.get()) != FILE_TYPE_DISK) return kNotRegularFile;
  return 0;
}

ErrorCode FindReplaceTarget(const FileAt& file, ReplaceTarget& target) {
  const std::string name = JoinName(file.folder.Name(), file.name);
  if (!file.follow_links) {
    if (ErrorCode code = CheckNoLink(name)) return code;
  }
  return FindReplaceTarget(name, target);
}

}  // namespace orva::platform
