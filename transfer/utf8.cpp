/*
 * Validation steps through a text by the lengths Utf8SequenceLength finds, while conversion from
 * ISO-8859-1 sends each byte through AppendUtf8 to EncodeUtf8, which picks the shortest form.
 */
#include "utf8.h"

#include <algorithm>

namespace orva {

bool IsValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string Latin1ToUtf8(std::string_view bytes) {
  // A byte of 0x80 or above grows to two, so size plus this count is the exact result length: 0xE9
  // becomes C3 A9.
  std::size_t high = static_cast<std::size_t>(
      std::count_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; }));
  std::string result;
  result.reserve(bytes.size() + high);
  for (char c : bytes) AppendUtf8(static_cast<unsigned char>(c), result);
  return result;
}

// `out` needs room for up to four bytes, and no NUL is added. 0x20AC takes the three-byte branch:
// E2, 82, AC.
std::size_t EncodeUtf8(std::uint32_t code, char* out) {
  if (code < 0x80) {
    out[0] = static_cast<char>(code);
    return 1;
  }
  if (code < 0x800) {
    out[0] = static_cast<char>(0xC0 | (code >> 6));
    out[1] = static_cast<char>(0x80 | (code & 0x3F));
    return 2;
  }
  if (code < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (code >> 12));
    out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (code & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (code >> 18));
  out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (code & 0x3F));
  return 4;
}

}  // namespace orva
