#include "platform/write_probe.h"

#include "platform/error_details.h"
#include "platform/replace_target_windows.h"
#include "platform/wide_names_windows.h"
#include "platform/wide_text_windows.h"

namespace orva::platform {
namespace {

// The checks of StagedFile::Open after the target's (see FindReplaceTarget): the new content goes
// into a new file beside the old one, so the folder must take a file.
ErrorCode ProbeTargetFolder(const ReplaceTarget& found) {
  const std::wstring& target = found.name;
  std::size_t last = target.find_last_of(L"\\/");
  if (last == std::wstring::npos) return 0;
  const std::wstring folder = target.substr(0, last + 1);
  Handle directory(::CreateFileW(folder.c_str(), FILE_ADD_FILE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (directory.valid()) return 0;
  const ErrorCode refused = LastError();
  if (refused != ERROR_ACCESS_DENIED) return refused;
  // Named as the write names it: without its last separator, except at a drive's root.
  std::wstring shown = folder;
  if (shown.size() > 1 && shown[shown.size() - 2] != L':') shown.pop_back();
  return FolderRefusedError(Utf8Text(shown), "takes no new file", refused, ErrorText(refused));
}

}  // namespace

ErrorCode ProbeReplaceFile(const std::string& name) {
  ReplaceTarget target;
  if (ErrorCode code = FindReplaceTarget(name, target)) return code;
  return ProbeTargetFolder(target);
}

ErrorCode ProbeReplaceFile(const FileAt& file) {
  ReplaceTarget target;
  if (ErrorCode code = FindReplaceTarget(file, target)) return code;
  return ProbeTargetFolder(target);
}

}  // namespace orva::platform
