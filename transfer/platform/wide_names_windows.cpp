#include "wide_names_windows.h"

#include "platform/windows_api.h"

#include <climits>
#include <utility>

namespace orva::platform {

ErrorCode WideName(const std::string& name, std::wstring& wide) {
  wide.clear();
  if (name.empty()) return 0;
  if (name.find('\0') != std::string::npos) return ERROR_INVALID_NAME;
  if (name.size() > static_cast<std::size_t>(INT_MAX)) return ERROR_FILENAME_EXCED_RANGE;
  const int length = static_cast<int>(name.size());
  int needed =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, nullptr, 0);
  if (needed <= 0) return static_cast<ErrorCode>(::GetLastError());
  wide.resize(static_cast<std::size_t>(needed));
  if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), length, wide.data(),
                            needed) != needed) {
    return static_cast<ErrorCode>(::GetLastError());
  }
  return 0;
}

std::string Utf8Name(const std::wstring& wide) {
  if (wide.empty() || wide.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int length = static_cast<int>(wide.size());
  int needed = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  std::string name(static_cast<std::size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, name.data(), needed, nullptr, nullptr);
  return name;
}

ErrorCode FullWideName(std::wstring& name) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    DWORD length =
        ::GetFullPathNameW(name.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return static_cast<ErrorCode>(::GetLastError());
    if (length < full.size()) {
      full.resize(length);
      name = std::move(full);
      return 0;
    }
    full.resize(length);
  }
}

}  // namespace orva::platform
