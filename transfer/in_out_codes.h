// The input/output error codes of the system errors a write meets, by the error numbers of each
// platform: pure functions, so that the rules of both can be tested on either.
#pragma once

#include "errors.h"

namespace orva::in_out_codes {

namespace posix {
// An errno value as an input/output error code (kAccessDenied, kDiskFull, ...); kNone for any
// other, whose number would mean something else in the table.
InOutErrorCode InOutCode(int error);
}  // namespace posix

namespace windows {
// A Win32 error number as an input/output error code; other errors keep their number, except
// those the table gives another meaning and errors of the file layer's own, which get kNone.
InOutErrorCode InOutCode(int error);
}  // namespace windows

#ifdef _WIN32
namespace native = windows;
#else
namespace native = posix;
#endif

}  // namespace orva::in_out_codes
