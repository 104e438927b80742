// Byte-level helpers for loading XML: the encodings the reader accepts. Everything here works on
// raw bytes; nothing knows about XML markup.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orva::xml::encoding {

// The character sets the reader can load. UTF-8 is read as is; ISO-8859-1 is converted.
enum class Charset : std::uint8_t { kUtf8, kLatin1, kUnknown };

// The character set an encoding name stands for, compared without regard to case.
Charset CharsetNamed(std::string_view name);

// True when `name` is written as an encoding name may be: a letter, then letters, digits,
// ".", "_" and "-".
bool IsWellFormedEncodingName(std::string_view name);

}  // namespace orva::xml::encoding
