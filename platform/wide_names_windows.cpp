#include "platform/wide_names_windows.h"

#include <utility>

namespace orva::platform {

ErrorCode FullWideName(std::wstring& name) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    DWORD length =
        ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return LastError();
    if (length < full.size()) {
      full.resize(length);
      name = std::move(full);
      return 0;
    }
    full.resize(length);
  }
}

std::wstring FinalWideName(HANDLE file, const std::wstring& name) {
  std::wstring resolved(MAX_PATH, L'\0');
  for (;;) {
    DWORD length =
        ::GetFinalPathNameByHandleW(file, resolved.data(), static_cast<DWORD>(resolved.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return name;
    if (length < resolved.size()) {
      resolved.resize(length);
      return resolved;
    }
    resolved.resize(length + 1);
  }
}

namespace {

enum class NameMatch : unsigned char { kSame, kOther, kUnknown };

NameMatch MatchFinalName(HANDLE file, const std::wstring& name) {
  const std::size_t last = name.find_last_of(L"\\/");
  if (last == std::wstring::npos || last + 1 == name.size()) return NameMatch::kUnknown;
  Handle folder(::CreateFileW(name.substr(0, last + 1).c_str(), 0,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!folder.valid()) return NameMatch::kUnknown;
  std::wstring expected = FinalWideName(folder.get(), L"");
  const std::wstring final_name = FinalWideName(file, L"");
  if (expected.empty() || final_name.empty()) return NameMatch::kUnknown;
  if (expected.back() != L'\\') expected += L'\\';
  expected.append(name, last + 1);
  return ::CompareStringOrdinal(expected.c_str(), static_cast<int>(expected.size()),
                                final_name.c_str(), static_cast<int>(final_name.size()),
                                TRUE) == CSTR_EQUAL
             ? NameMatch::kSame
             : NameMatch::kOther;
}

}  // namespace

bool IsFileOfItsName(HANDLE file, const std::wstring& name) {
  return MatchFinalName(file, name) == NameMatch::kSame;
}

bool IsUnreportedLink(const std::wstring& name) {
  std::wstring full = name;
  if (FullWideName(full) != 0) return false;
  // The entry itself, were it a link Windows reports: that one is told by its attributes.
  Handle file(::CreateFileW(full.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  return file.valid() && MatchFinalName(file.get(), full) == NameMatch::kOther;
}

}  // namespace orva::platform
