// How a stored value goes into its one line of the settings file and comes back.
//
// A value without line breaks is read back by the file's own rules (blanks around it dropped,
// one pair of surrounding quotes removed). So a value those rules would change - its first or
// last byte is 00 to 20, or it has two or more characters and begins and ends with the same
// quote character - is written inside one extra pair of double quotes, which reading takes off
// again; every other value is written exactly as it is. A value with CR or LF
// cannot be written that way: its lines would become lines of the file. Such a value is written
// as the marker `\escaped:` followed by the value with these escapes:
//   \\ backslash   \r CR   \n LF   \t TAB   \xHH any other byte 00-1F, and a space at the very end
// so the line holds no line break and no blank at either end, and the value comes back byte for
// byte. A value that would otherwise be read as carrying the marker (it begins with it, possibly
// after blanks) is written in the escaped form too, so it also comes back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace orva {

inline constexpr std::string_view kEscapedValueMarker = "\\escaped:";

// The text to write into the settings file for `value`.
std::string EncodeStoredText(std::string_view value);

// The value that the text `stored` (an entry's value as the file holds it) stands for.
std::string DecodeStoredText(std::string_view stored);

}  // namespace orva
