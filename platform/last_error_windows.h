// The Win32 error of the calling thread's last failed call, as the layer's error number.
#pragma once

#include "platform/error_code.h"
#include "platform/windows_api.h"

namespace orva::platform {

inline ErrorCode LastError() { return static_cast<ErrorCode>(::GetLastError()); }

}  // namespace orva::platform
