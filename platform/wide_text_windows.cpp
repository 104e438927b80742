#include "platform/wide_text_windows.h"

#include "platform/last_error_windows.h"
#include "platform/windows_api.h"

#include <climits>

namespace orva::platform {
namespace {

// `flags` 0 replaces what does not convert; MB_ERR_INVALID_CHARS refuses it.
ErrorCode ToWide(std::string_view text, DWORD flags, std::wstring& wide) {
  wide.clear();
  if (text.empty()) return 0;
  if (text.size() > static_cast<std::size_t>(INT_MAX)) return ERROR_FILENAME_EXCED_RANGE;
  const int length = static_cast<int>(text.size());
  const int needed = ::MultiByteToWideChar(CP_UTF8, flags, text.data(), length, nullptr, 0);
  if (needed <= 0) return LastError();
  wide.resize(static_cast<std::size_t>(needed));
  if (::MultiByteToWideChar(CP_UTF8, flags, text.data(), length, wide.data(), needed) != needed) {
    wide.clear();
    return LastError();
  }
  return 0;
}

// `flags` 0 replaces a lone surrogate; WC_ERR_INVALID_CHARS refuses it.
ErrorCode ToUtf8(std::wstring_view wide, DWORD flags, std::string& text) {
  text.clear();
  if (wide.empty()) return 0;
  if (wide.size() > static_cast<std::size_t>(INT_MAX)) return ERROR_FILENAME_EXCED_RANGE;
  const int length = static_cast<int>(wide.size());
  const int needed =
      ::WideCharToMultiByte(CP_UTF8, flags, wide.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return LastError();
  text.resize(static_cast<std::size_t>(needed));
  if (::WideCharToMultiByte(CP_UTF8, flags, wide.data(), length, text.data(), needed, nullptr,
                            nullptr) != needed) {
    text.clear();
    return LastError();
  }
  return 0;
}

}  // namespace

ErrorCode WideName(std::string_view name, std::wstring& wide) {
  if (name.find('\0') != std::string_view::npos) {
    wide.clear();
    return ERROR_INVALID_NAME;
  }
  return ToWide(name, MB_ERR_INVALID_CHARS, wide);
}

ErrorCode Utf8Name(std::wstring_view wide, std::string& name) {
  return ToUtf8(wide, WC_ERR_INVALID_CHARS, name);
}

std::wstring WideText(std::string_view text) {
  std::wstring wide;
  ToWide(text, 0, wide);
  return wide;
}

std::string Utf8Text(std::wstring_view wide) {
  std::string text;
  ToUtf8(wide, 0, text);
  return text;
}

}  // namespace orva::platform
