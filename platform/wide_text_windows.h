// UTF-8 inside the tool, UTF-16 at every Win32 call. Two policies for what does not convert:
// a name (of a file, a folder, a kernel object) is refused, since a guessed name may be another
// existing file's; text that is only shown gets U+FFFD in place of the bad part.
#pragma once

#include <string>
#include <string_view>

#include "platform/error_code.h"

namespace orva::platform {

// A name that is not valid UTF-8, or that holds a NUL (which would cut it short and name another
// file), names nothing and is refused with ERROR_INVALID_NAME or ERROR_NO_UNICODE_TRANSLATION.
ErrorCode WideName(std::string_view name, std::wstring& wide);

// A name from the system that is not valid UTF-16 (NTFS allows a lone surrogate) has no UTF-8
// form and is refused with ERROR_NO_UNICODE_TRANSLATION.
ErrorCode Utf8Name(std::wstring_view wide, std::string& name);

// Text to show: whatever is not valid UTF-8 (UTF-16) becomes U+FFFD.
std::wstring WideText(std::string_view text);
std::string Utf8Text(std::wstring_view text);

}  // namespace orva::platform
