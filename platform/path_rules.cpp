/*
 * Builds file URIs under either platform's rules and splits names at their last separator. Both
 * FileUri versions choose a prefix from how the name starts, then append its bytes through
 * AppendEscaped. BaseName drops exactly what FolderWithSeparator returns, so the two parts joined
 * give the name again.
 */
#include "platform/path_rules.h"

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
  // Unsigned, so that byte 0xC3 indexes kHex at 12 and 3 and gives "%c3"; a negative char would
  // index outside the table.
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

}  // namespace windows

std::string BaseName(const std::string& file_name) {
  return file_name.substr(FolderWithSeparator(file_name).size());
}

std::string FolderWithSeparator(const std::string& file_name) {
  std::size_t last = std::string::npos;
  for (std::size_t i = 0; i < file_name.size(); ++i) {
    if (native::IsSeparator(file_name[i])) last = i;
  }
  // For "/usr/bin/orva" `last` is 8, so the first 9 characters are kept.
  return last == std::string::npos ? std::string() : file_name.substr(0, last + 1);
}

}  // namespace orva::path_rules
