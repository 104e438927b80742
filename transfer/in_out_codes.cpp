#include "in_out_codes.h"

#include <cerrno>

#include "platform/error_code.h"

namespace orva::in_out_codes {
namespace {

// The Win32 error numbers the table treats apart, under their system names: these rules are
// tested on every platform, so they cannot take them from the Windows headers.
constexpr int kErrorWriteProtect = 19;  // the first device error
constexpr int kErrorGenFailure = 31;    // the last one
constexpr int kErrorSharingViolation = 32;
constexpr int kErrorExclSemAlreadyOwned = 101;  // the number of "Disk Full" in the table
constexpr int kErrorDiskFull = 112;
constexpr int kErrorDirNotEmpty = 145;
constexpr int kErrorAlreadyExists = 183;
constexpr int kErrorFilenameExcedRange = 206;  // file name too long

static_assert(static_cast<int>(InOutErrorCode::kLastDeviceError) -
                      static_cast<int>(InOutErrorCode::kFirstDeviceError) ==
                  kErrorGenFailure - kErrorWriteProtect,
              "each device error has its own code");

}  // namespace

namespace posix {

InOutErrorCode InOutCode(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case EEXIST:
    case ENOTEMPTY:  // like a file that exists and a folder not empty on Windows
      return InOutErrorCode::kAccessDenied;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return InOutErrorCode::kInvalidFileName;
    case EMFILE:
    case ENFILE:
      return InOutErrorCode::kTooManyOpenFiles;
    case EBADF:
      return InOutErrorCode::kInvalidFileHandle;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT  // not in every C library's errno.h (MinGW's lacks it)
    case EDQUOT:
#endif
      return InOutErrorCode::kDiskFull;
  }
  return InOutErrorCode::kNone;
}

}  // namespace posix

namespace windows {

InOutErrorCode InOutCode(int error) {
  switch (error) {
    case kErrorSharingViolation:
    case kErrorDirNotEmpty:
    case kErrorAlreadyExists:
      return InOutErrorCode::kAccessDenied;
    case kErrorFilenameExcedRange:
      return InOutErrorCode::kInvalidFileName;
    case kErrorDiskFull:
      return InOutErrorCode::kDiskFull;
    case kErrorExclSemAlreadyOwned:  // not a full disk, whatever its number says in the table
      return InOutErrorCode::kNone;
  }
  if (error >= kErrorWriteProtect && error <= kErrorGenFailure) {
    return static_cast<InOutErrorCode>(static_cast<int>(InOutErrorCode::kFirstDeviceError) +
                                       (error - kErrorWriteProtect));
  }
  if ((error & platform::kOwnErrorBit) != 0) return InOutErrorCode::kNone;
  // Any other error keeps its number; below 19 they are the table's own (2 is "File not found",
  // 5 "Access denied", ...).
  return static_cast<InOutErrorCode>(error);
}

}  // namespace windows

}  // namespace orva::in_out_codes
