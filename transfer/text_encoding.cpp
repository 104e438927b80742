#include "text_encoding.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace orva::xml::encoding {
namespace {

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

ByteOrderMark DetectByteOrderMark(std::string_view bytes) {
  if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") return ByteOrderMark::kUtf8;
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFF\xFE") {
    return ByteOrderMark::kUtf16LittleEndian;
  }
  if (bytes.size() >= 2 && bytes.substr(0, 2) == "\xFE\xFF") return ByteOrderMark::kUtf16BigEndian;
  return ByteOrderMark::kNone;
}

std::size_t ByteOrderMarkSize(ByteOrderMark mark) {
  switch (mark) {
    case ByteOrderMark::kNone:
      return 0;
    case ByteOrderMark::kUtf8:
      return 3;
    case ByteOrderMark::kUtf16LittleEndian:
    case ByteOrderMark::kUtf16BigEndian:
      return 2;
  }
  return 0;
}

Charset CharsetNamed(std::string_view name) {
  static constexpr std::array<std::string_view, 2> kUtf8Names = {"UTF-8", "UTF8"};
  // The names and aliases the IANA registry lists for ISO-8859-1.
  static constexpr std::array<std::string_view, 11> kLatin1Names = {
      "ISO-8859-1", "ISO_8859-1", "ISO8859-1", "ISO_8859-1:1987", "ISO-IR-100", "LATIN1",
      "LATIN-1",    "L1",         "IBM819",    "CP819",           "csISOLatin1"};
  for (std::string_view known : kUtf8Names) {
    if (EqualsIgnoringCase(name, known)) return Charset::kUtf8;
  }
  for (std::string_view known : kLatin1Names) {
    if (EqualsIgnoringCase(name, known)) return Charset::kLatin1;
  }
  return Charset::kUnknown;
}

bool IsWellFormedEncodingName(std::string_view name) {
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (name.empty() || !letter(name[0])) return false;
  return std::all_of(name.begin() + 1, name.end(), [&](char c) {
    return letter(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
  });
}

void NormaliseLineEnds(std::string& bytes) {
  char* begin = bytes.data();
  char* end = begin + bytes.size();
  char* read = static_cast<char*>(std::memchr(begin, '\r', bytes.size()));
  if (read == nullptr) return;
  // Whole runs between CRs are moved at once: a CR LF file has a CR on every line, and a
  // byte-by-byte copy of the rest showed up as a large share of a load.
  char* write = read;
  while (read != nullptr) {
    *write++ = '\n';
    ++read;
    if (read != end && *read == '\n') ++read;
    char* next = static_cast<char*>(std::memchr(read, '\r', static_cast<std::size_t>(end - read)));
    char* run_end = next != nullptr ? next : end;
    std::memmove(write, read, static_cast<std::size_t>(run_end - read));
    write += run_end - read;
    read = next;
  }
  bytes.resize(static_cast<std::size_t>(write - begin));
}

std::string Latin1ToUtf8(std::string_view bytes) {
  std::size_t high = static_cast<std::size_t>(
      std::count_if(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; }));
  std::string result;
  result.reserve(bytes.size() + high);
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      result += c;
    } else {
      result += static_cast<char>(0xC0 | (byte >> 6));
      result += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return result;
}

std::size_t Utf8SequenceLength(const unsigned char* p, const unsigned char* end) {
  const std::ptrdiff_t available = end - p;
  const unsigned char lead = p[0];
  if (lead >= 0xC2 && lead <= 0xDF) {
    return available >= 2 && IsContinuation(p[1]) ? 2 : 0;
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (available < 3 || !IsContinuation(p[1]) || !IsContinuation(p[2])) return 0;
    if (lead == 0xE0 && p[1] < 0xA0) return 0;                   // overlong
    if (lead == 0xED && p[1] >= 0xA0) return 0;                  // surrogate
    if (lead == 0xEF && p[1] == 0xBF && p[2] >= 0xBE) return 0;  // U+FFFE, U+FFFF
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (available < 4 || !IsContinuation(p[1]) || !IsContinuation(p[2]) || !IsContinuation(p[3])) {
      return 0;
    }
    if (lead == 0xF0 && p[1] < 0x90) return 0;   // overlong
    if (lead == 0xF4 && p[1] >= 0x90) return 0;  // past U+10FFFF
    return 4;
  }
  return 0;
}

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

}  // namespace orva::xml::encoding
