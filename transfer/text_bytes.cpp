/*
 * Detection and ByteOrderMarkBytes share three constants, so the bytes returned for a detected
 * mark are exactly the prefix a caller can skip.
 */
#include "text_bytes.h"

#include <algorithm>

namespace orva {
namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

}  // namespace

// No mark is a prefix of another, so the tests may run in any order; empty input matches none.
ByteOrderMark DetectByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with(kUtf8Mark)) return ByteOrderMark::kUtf8;
  if (bytes.starts_with(kUtf16LittleEndianMark)) return ByteOrderMark::kUtf16LittleEndian;
  if (bytes.starts_with(kUtf16BigEndianMark)) return ByteOrderMark::kUtf16BigEndian;
  return ByteOrderMark::kNone;
}

std::string_view ByteOrderMarkBytes(ByteOrderMark mark) {
  switch (mark) {
    case ByteOrderMark::kNone:
      return {};
    case ByteOrderMark::kUtf8:
      return kUtf8Mark;
    case ByteOrderMark::kUtf16LittleEndian:
      return kUtf16LittleEndianMark;
    case ByteOrderMark::kUtf16BigEndian:
      return kUtf16BigEndianMark;
  }
  return {};
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal takes its length from `a` alone and would read
  // past a shorter `b`.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

}  // namespace orva
