// UTF-8 names to and from the UTF-16 that every Win32 call takes.
#pragma once

#include <string>

#include "file_system.h"

namespace orva::platform {

// A name that is not valid UTF-8, or that holds a NUL (which would cut it short and name another
// file), names no file and is refused.
ErrorCode WideName(const std::string& name, std::wstring& wide);

// UTF-16 from the system; a lone surrogate becomes U+FFFD.
std::string Utf8Name(const std::wstring& wide);

// The full name, resolved as the system itself resolves it (current folder, "." and "..").
ErrorCode FullWideName(std::wstring& name);

}  // namespace orva::platform
