/*
 * Converts between UTF-8 and UTF-16 with two Win32 calls each way, one to measure and one to fill;
 * failure to measure gives an empty string.
 */
#include "wide_text.h"

#include "platform/windows_api.h"

#include <climits>

namespace orva::win32 {

std::wstring Widen(std::string_view text) {
  // The API takes an int length and rejects zero, so empty or longer text stops here.
  if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int length = static_cast<int>(text.size());
  const int needed = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
  if (needed <= 0) return {};
  // With an explicit length, `needed` counts no terminator: the three bytes of U+20AC give 1.
  std::wstring wide(static_cast<std::size_t>(needed), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), needed);
  return wide;
}

std::string Narrow(std::wstring_view text) {
  if (text.empty() || text.size() > static_cast<std::size_t>(INT_MAX)) return {};
  const int length = static_cast<int>(text.size());
  const int needed =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return {};
  // `needed` is in bytes: a surrogate pair, two units, gives 4.
  std::string narrow(static_cast<std::size_t>(needed), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
  return narrow;
}

}  // namespace orva::win32
