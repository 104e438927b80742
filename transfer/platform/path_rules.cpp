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

int InOutCode(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case EEXIST:
    case ENOTEMPTY:  // like a file that exists and a folder not empty on Windows
      return 5;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EBADF:
      return 6;
    case ENOSPC:
    case EFBIG:
#ifdef EDQUOT  // not in every C library's errno.h (MinGW's lacks it)
    case EDQUOT:
#endif
      return 101;
  }
  return kNoInOutCode;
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

int InOutCode(int error) {
  switch (error) {
    case 32:
    case 145:
    case 183:  // sharing violation, folder not empty, already exists
      return 5;
    case 206:  // file name too long
      return 3;
    case 112:  // disk full
      return 101;
    case 101:  // a semaphore error, not a full disk
      return kNoInOutCode;
  }
  if (error >= 19 && error <= 31) return error + 131;
  // Bit 29 marks errors that are not the system's (our own "not a regular file").
  if ((error & 0x20000000) != 0) return kNoInOutCode;
  return error;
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
