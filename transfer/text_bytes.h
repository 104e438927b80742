// Byte-level text helpers shared by the project-file reader and the settings store: byte-order
// marks and ASCII case folding. Nothing here knows about XML or INI.
#pragma once

#include <cstdint>
#include <string_view>

namespace orva {

enum class ByteOrderMark : std::uint8_t { kNone, kUtf8, kUtf16LittleEndian, kUtf16BigEndian };

// The byte-order mark `bytes` begins with.
ByteOrderMark DetectByteOrderMark(std::string_view bytes);

// The bytes of `mark` as they stand at the start of a file; empty for kNone.
std::string_view ByteOrderMarkBytes(ByteOrderMark mark);

// `c` with an ASCII capital letter folded to small; every other byte, 0x80 and above included,
// as it is.
constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// True when `a` and `b` are equal once ASCII letters are folded to one case.
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace orva
