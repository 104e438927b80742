#include "environment.h"

#include <cstdlib>

#ifdef _WIN32
#include <cwchar>
#include <string_view>

#include "platform/wide_text_windows.h"
#endif

namespace orva::cli {

std::optional<std::string> EnvironmentValue(const char* name) {
#ifdef _WIN32
  // The narrow environment is in the ANSI code page; the wide one holds the value exactly.
  std::wstring wide_name;
  for (const char* c = name; *c != '\0'; ++c) wide_name += static_cast<wchar_t>(*c);
  const wchar_t* value = ::_wgetenv(wide_name.c_str());
  if (value == nullptr) return std::nullopt;
  std::string utf8;
  if (platform::Utf8Name(std::wstring_view(value), utf8) != 0) return std::nullopt;
  return utf8;
#else
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
#endif
}

}  // namespace orva::cli
