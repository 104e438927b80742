// UTF-8 inside the tool, UTF-16 at every Win32 call of the window.
#pragma once

#include <string>
#include <string_view>

namespace orva::win32 {

// UTF-8 to UTF-16; a byte that is not valid UTF-8 becomes U+FFFD.
std::wstring Widen(std::string_view text);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view text);

}  // namespace orva::win32
