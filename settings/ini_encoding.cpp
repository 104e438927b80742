#include "ini_encoding.h"

#include <cstdint>

#include "text_bytes.h"
#include "utf8.h"

namespace orva {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

ByteOrderMark MarkFor(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::kUtf8:
      return ByteOrderMark::kNone;
    case TextEncoding::kUtf8Bom:
      return ByteOrderMark::kUtf8;
    case TextEncoding::kUtf16Le:
      return ByteOrderMark::kUtf16LittleEndian;
    case TextEncoding::kUtf16Be:
      return ByteOrderMark::kUtf16BigEndian;
  }
  return ByteOrderMark::kNone;
}

std::string_view MarkOf(TextEncoding encoding) { return ByteOrderMarkBytes(MarkFor(encoding)); }

bool IsUtf16(TextEncoding encoding) {
  return encoding == TextEncoding::kUtf16Le || encoding == TextEncoding::kUtf16Be;
}

void AppendUnit(std::uint16_t unit, bool big_endian, std::string& out) {
  char high = static_cast<char>(unit >> 8);
  char low = static_cast<char>(unit & 0xFF);
  if (big_endian) {
    out += high;
    out += low;
  } else {
    out += low;
    out += high;
  }
}

bool IsHighSurrogate(char32_t code) { return code >= 0xD800 && code <= 0xDBFF; }
bool IsLowSurrogate(char32_t code) { return code >= 0xDC00 && code <= 0xDFFF; }

// Reads one code point of UTF-8 at `pos`, moving `pos` past it. Three-byte surrogate forms are
// accepted (they stand for lone surrogates read from a UTF-16 file); anything else that is not
// UTF-8 takes one byte and gives U+FFFD. Utf8SequenceLength cannot serve here: it refuses the
// surrogate forms, and a lone surrogate would then not be written back as it was read.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  unsigned char lead = byte(pos);
  int length;
  char32_t code;
  char32_t minimum;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return kReplacement;
  }
  if (pos + length > text.size()) {
    ++pos;
    return kReplacement;
  }
  for (int i = 1; i < length; ++i) {
    unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      ++pos;
      return kReplacement;
    }
    code = (code << 6) | (next & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF) {
    ++pos;
    return kReplacement;
  }
  pos += length;
  return code;
}

std::string DecodeUtf16(std::string_view bytes, bool big_endian) {
  std::string text;
  text.reserve(bytes.size());
  auto unit_at = [&](std::size_t at) -> char32_t {
    auto first = static_cast<unsigned char>(bytes[at]);
    auto second = static_cast<unsigned char>(bytes[at + 1]);
    return big_endian ? (first << 8) | second : (second << 8) | first;
  };
  std::size_t pos = 0;
  while (pos + 1 < bytes.size()) {
    char32_t unit = unit_at(pos);
    pos += 2;
    if (IsHighSurrogate(unit) && pos + 1 < bytes.size() && IsLowSurrogate(unit_at(pos))) {
      char32_t low = unit_at(pos);
      pos += 2;
      AppendUtf8(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00), text);
    } else {
      AppendUtf8(unit, text);
    }
  }
  if (pos < bytes.size()) AppendUtf8(kReplacement, text);
  return text;
}

std::string EncodeUtf16(std::string_view text, bool big_endian) {
  std::string bytes;
  bytes.reserve(text.size() * 2);
  std::size_t pos = 0;
  while (pos < text.size()) {
    char32_t code = NextCodePoint(text, pos);
    if (code >= 0x10000) {
      code -= 0x10000;
      AppendUnit(static_cast<std::uint16_t>(0xD800 + (code >> 10)), big_endian, bytes);
      AppendUnit(static_cast<std::uint16_t>(0xDC00 + (code & 0x3FF)), big_endian, bytes);
    } else {
      AppendUnit(static_cast<std::uint16_t>(code), big_endian, bytes);
    }
  }
  return bytes;
}

}  // namespace

TextEncoding DetectEncoding(std::string_view bytes) {
  const ByteOrderMark mark = DetectByteOrderMark(bytes);
  for (TextEncoding encoding :
       {TextEncoding::kUtf8Bom, TextEncoding::kUtf16Le, TextEncoding::kUtf16Be}) {
    if (MarkFor(encoding) == mark) return encoding;
  }
  return TextEncoding::kUtf8;
}

std::string DecodeText(std::string_view bytes, TextEncoding encoding) {
  std::string_view mark = MarkOf(encoding);
  if (bytes.starts_with(mark)) bytes.remove_prefix(mark.size());
  if (IsUtf16(encoding)) return DecodeUtf16(bytes, encoding == TextEncoding::kUtf16Be);
  return std::string(bytes);
}

std::string EncodeText(std::string_view text, TextEncoding encoding) {
  if (IsUtf16(encoding)) {
    const bool big_endian = encoding == TextEncoding::kUtf16Be;
    std::string units = EncodeUtf16(text, big_endian);
    // Bytes that are not UTF-8 (a Latin-1 path from a project file) have no UTF-16 form; rather
    // than turn them into U+FFFD, such a text is written as UTF-8 with its mark.
    if (DecodeUtf16(units, big_endian) == text) return std::string(MarkOf(encoding)) + units;
    encoding = TextEncoding::kUtf8Bom;
  }
  return std::string(MarkOf(encoding)) + std::string(text);
}

}  // namespace orva
