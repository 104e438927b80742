// Name rules that differ between platforms, written as pure functions so that the rules of both
// platforms can be tested on either. `native` names the rules of the platform we run on.
#pragma once

#include <string>

namespace orva::path_rules {

namespace posix {
// Only "/" separates folders; a backslash or colon is an ordinary character of a file name.
bool IsSeparator(char c);
// "file://" + an absolute name ("file:///a/b"), "file:" + a relative one, percent-escaped.
std::string FileUri(const std::string& name);
}  // namespace posix

namespace windows {
// "\", "/" and ":" all end a folder part.
bool IsSeparator(char c);
// "file:///" before a drive-letter name, "file://" before a "\\server" name, backslashes
// turned into slashes, percent-escaped.
std::string FileUri(const std::string& name);
}  // namespace windows

#ifdef _WIN32
namespace native = windows;
#else
namespace native = posix;
#endif

// The folder part of a file name up to and including its last separator ("" when it has
// none): the program folder the open-file dialog starts in.
std::string FolderWithSeparator(const std::string& file_name);

// The file name without its folder part, its extension kept ("/usr/bin/orva" -> "orva").
std::string BaseName(const std::string& file_name);

}  // namespace orva::path_rules
