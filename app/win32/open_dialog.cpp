#include "open_dialog.h"

#include <cderr.h>
#include <commdlg.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "errors.h"
#include "platform/wide_text_windows.h"

namespace orva {
namespace {

// Room for the longest path the system takes (with the \\?\ form) and its final NUL.
constexpr std::size_t kFileNameCapacity = 32768;

bool RunDialog(OPENFILENAMEW& dialog, std::vector<wchar_t>& file, const std::wstring& proposed) {
  std::fill(file.begin(), file.end(), L'\0');
  if (proposed.size() < file.size()) std::copy(proposed.begin(), proposed.end(), file.begin());
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  return ::GetOpenFileNameW(&dialog) != FALSE;
}

}  // namespace

std::wstring TOpenDialog::FilterList(const std::string& filter) {
  std::wstring list;
  for (const auto& [name, pattern] : FilterPairs(filter)) {
    list += platform::WideText(name);
    list += L'\0';
    list += platform::WideText(pattern);
    list += L'\0';
  }
  list += L'\0';
  return list;
}

bool TOpenDialog::Execute() {
  const std::wstring title = platform::WideText(settings_.title);
  const std::wstring filter = FilterList(settings_.filter);
  const std::wstring initial_dir = platform::WideText(settings_.initial_dir);
  const std::wstring default_ext = platform::WideText(settings_.default_ext);

  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner_;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = static_cast<DWORD>(settings_.filter_index);
  dialog.lpstrInitialDir = initial_dir.empty() ? nullptr : initial_dir.c_str();
  dialog.lpstrTitle = title.c_str();
  dialog.lpstrDefExt = default_ext.empty() ? nullptr : default_ext.c_str();
  // No demand that the file or its folder exist, one file only; the dialog never moves the
  // working directory. The read-only check box is hidden: the tool has no such option.
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  if (settings_.enable_sizing) dialog.Flags |= OFN_ENABLESIZING;

  std::vector<wchar_t> file(kFileNameCapacity);
  bool confirmed = RunDialog(dialog, file, platform::WideText(settings_.file_name));
  // A proposed name the system rejects (it does not open at all then) gives way to an empty one.
  if (!confirmed && ::CommDlgExtendedError() == FNERR_INVALIDFILENAME) {
    confirmed = RunDialog(dialog, file, std::wstring());
  }
  if (!confirmed) return false;
  // The chosen name is the file that is then read: one with no UTF-8 form is refused here
  // rather than turned into a name that may be another file's.
  const std::wstring_view chosen(file.data());
  std::string name;
  if (platform::ErrorCode code = platform::Utf8Name(chosen, name)) {
    throw FileOpenError(platform::Utf8Text(chosen), platform::ErrorText(code));
  }
  settings_.file_name = std::move(name);
  return true;
}

}  // namespace orva
