// UTF-8 at the byte level, shared by the reader, the settings store, the error dialog and the
// companion's output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orva {

// The length (1 to 4) of the well-formed UTF-8 sequence that starts at byte `i` of `text`, or 0
// when none starts there: a stray continuation byte, a truncated or overlong sequence, a
// surrogate, or a code point past U+10FFFF.
inline std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  std::size_t length;
  unsigned char low = 0x80, high = 0xBF;  // the allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - i < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  }
  return length;
}

// True when all of `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// ISO-8859-1 bytes as UTF-8.
std::string Latin1ToUtf8(std::string_view bytes);

// Writes the UTF-8 form of `code` (at most U+10FFFF) to `out`; returns the bytes written (1-4).
// A surrogate gets its three-byte form, so that a lone one (from a character reference or a UTF-16
// settings file) is kept as it was.
std::size_t EncodeUtf8(std::uint32_t code, char* out);

// Appends the UTF-8 form of `code` to `out`, as EncodeUtf8 writes it.
inline void AppendUtf8(std::uint32_t code, std::string& out) {
  char bytes[4];
  out.append(bytes, EncodeUtf8(code, bytes));
}

}  // namespace orva
