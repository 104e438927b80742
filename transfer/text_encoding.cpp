/*
 * Matches an encoding name against two fixed alias lists and, separately, checks its spelling;
 * neither function calls the other.
 */
#include "text_encoding.h"

#include <algorithm>
#include <array>

#include "text_bytes.h"

namespace orva::xml::encoding {

Charset CharsetNamed(std::string_view name) {
  static constexpr std::array<std::string_view, 2> kUtf8Names = {"UTF-8", "UTF8"};
  // The names and aliases the IANA registry lists for ISO-8859-1.
  static constexpr std::array<std::string_view, 11> kLatin1Names = {
      "ISO-8859-1", "ISO_8859-1", "ISO8859-1", "ISO_8859-1:1987", "ISO-IR-100", "LATIN1",
      "LATIN-1",    "L1",         "IBM819",    "CP819",           "csISOLatin1"};
  for (std::string_view known : kUtf8Names) {
    if (EqualsIgnoringAsciiCase(name, known)) return Charset::kUtf8;
  }
  for (std::string_view known : kLatin1Names) {
    if (EqualsIgnoringAsciiCase(name, known)) return Charset::kLatin1;
  }
  // "UTF-16" ends here, although it is a well-formed name.
  return Charset::kUnknown;
}

bool IsWellFormedEncodingName(std::string_view name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  // The empty test comes first, since name[0] and begin() + 1 need at least one byte. "8859-1"
  // fails here on its digit; "ISO_8859-1:1987", though listed above, fails below at its colon.
  if (name.empty() || !letter(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(), [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

}  // namespace orva::xml::encoding
