#include "path_rules.h"

#include <cerrno>
#include <cstdio>

namespace orva::path_rules {
namespace {

// Bytes that a file URI writes as "%xx": everything outside printable ASCII and the
// characters that would change the URI's meaning.
bool NeedsEscape(unsigned char c) {
  if (c <= 0x20 || c >= 0x7F) return true;
  switch (c) {
    case '"':
    case '#':
    case '%':
    case '<':
    case '>':
    case '?':
    case '[':
    case ']':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '}':
    case '|':
      return true;
  }
  return false;
}

void AppendEscaped(std::string& uri, const std::string& name) {
  static const char kHex[] = "0123456789abcdef";
  for (unsigned char c : name) {
    if (NeedsEscape(c)) {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    } else {
      uri += static_cast<char>(c);
    }
  }
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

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

bool IsSeparator(char c) { return c == '/'; }

std::string FileUri(const std::string& name) {
  std::string uri = "file:";
  if (!name.empty() && name[0] == '/') uri += "//";
  AppendEscaped(uri, name);
  return uri;
}

std::string SdkLocationFilePath(const std::string& project_file_name) {
  // The folder without its last "/": the root's folder part is then empty, which keeps the path
  // from starting with "//" (a name POSIX leaves to the system to interpret).
  std::size_t last = project_file_name.rfind('/');
  std::string folder =
      last == std::string::npos ? std::string() : project_file_name.substr(0, last);
  return folder + "/../local.properties";
}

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

bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

std::string FileUri(const std::string& name) {
  std::string uri = "file:";
  if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') {
    uri += "///";
  } else if (!name.empty() && name[0] == '\\') {
    uri += "//";
  }
  std::string slashed = name;
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  AppendEscaped(uri, slashed);
  return uri;
}

std::string SdkLocationFilePath(const std::string& project_file_name) {
  std::size_t last = project_file_name.find_last_of("\\/:");
  std::string folder;
  if (last != std::string::npos) {
    char separator = project_file_name[last];
    bool drop = (separator == '\\' || separator == '/') && last > 0 &&
                !IsSeparator(project_file_name[last - 1]);
    folder = project_file_name.substr(0, drop ? last : last + 1);
  }
  return folder + "\\..\\local.properties";
}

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
  if ((error & kOwnErrorBit) != 0) return InOutErrorCode::kNone;
  // Any other error keeps its number; below 19 they are the table's own (2 is "File not found",
  // 5 "Access denied", ...).
  return static_cast<InOutErrorCode>(error);
}

}  // namespace windows

std::string FolderWithSeparator(const std::string& file_name) {
  std::size_t last = std::string::npos;
  for (std::size_t i = 0; i < file_name.size(); ++i) {
    if (native::IsSeparator(file_name[i])) last = i;
  }
  return last == std::string::npos ? std::string() : file_name.substr(0, last + 1);
}

}  // namespace orva::path_rules
