// Byte-level helpers for loading XML: byte-order marks, the encodings the reader accepts and
// line ends. Everything here works on raw bytes; nothing knows about XML markup.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orva::xml::encoding {

enum class ByteOrderMark : std::uint8_t { kNone, kUtf8, kUtf16LittleEndian, kUtf16BigEndian };

// The byte-order mark `bytes` begins with.
ByteOrderMark DetectByteOrderMark(std::string_view bytes);
// How many bytes the mark takes at the start of the file.
std::size_t ByteOrderMarkSize(ByteOrderMark mark);

// The character sets the reader can load. UTF-8 is read as is; ISO-8859-1 is converted.
enum class Charset : std::uint8_t { kUtf8, kLatin1, kUnknown };

// The character set an encoding name stands for, compared without regard to case.
Charset CharsetNamed(std::string_view name);

// True when `a` and `b` are equal once ASCII letters are folded to one case.
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// True when `name` is written as an encoding name may be: a letter, then letters, digits,
// ".", "_" and "-".
bool IsWellFormedEncodingName(std::string_view name);

// Replaces every CR LF pair and every lone CR by one LF, in place.
void NormaliseLineEnds(std::string& bytes);

}  // namespace orva::xml::encoding
