// Name rules that differ between platforms, written as pure functions so that the rules of both
// platforms can be tested on either. `native` names the rules of the platform we run on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orva::path_rules {

namespace posix {
// Only "/" separates folders; a backslash or colon is an ordinary character of a file name.
bool IsSeparator(char c);
// "file://" + an absolute name ("file:///a/b"), "file:" + a relative one, percent-escaped.
std::string FileUri(const std::string& name);
// The length of the start of `name` that names what `start` names (here: the same bytes), or
// npos when `name` does not start so.
std::size_t SameNameStart(std::string_view name, std::string_view start);
// The name a file created as `name` gets: `name` itself.
std::string_view StoredName(std::string_view name);
}  // namespace posix

namespace windows {
// "\", "/" and ":" all end a folder part.
bool IsSeparator(char c);
// "file:///" before a drive-letter name, "file://" before a "\\server" name, backslashes
// turned into slashes, percent-escaped.
std::string FileUri(const std::string& name);
// The same, letter case aside, as the system compares names: each UTF-16 unit through Unicode's
// simple upper case, so "DEMO.LPI" starts "demo.lpi.~1~", and an E acute matches an e acute. It
// may take a few more names for the same than a system does (the dotless i for "I"), never
// fewer: a backup number seen once too often is skipped, one not seen would be taken again.
std::size_t SameNameStart(std::string_view name, std::string_view start);
// The system drops the dots and spaces that end a name: "a.lpi. " is created as "a.lpi".
std::string_view StoredName(std::string_view name);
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
