// Byte classes for the XML reader: one table lookup tells whether a byte needs attention.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace orva::xml::chars {

enum Class : std::uint8_t {
  kWhitespace = 1,   // space, tab, LF, CR
  kNameStart = 2,    // letters, "_", ":" and every byte from 0x80 on
  kNameChar = 4,     // a name start, digits, "-" and "."
  kPlainText = 8,    // character data that needs no check: tab and every byte from 0x20 on,
                     // not "<&]"
  kPlainValue = 16,  // the same for attribute values: every byte from 0x20 on, not "<&" or a quote
};

constexpr std::array<std::uint8_t, 256> MakeClasses() {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 256; ++c) {
    std::uint8_t bits = 0;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') bits |= kWhitespace;
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter || c == '_' || c == ':' || c >= 0x80) bits |= kNameStart | kNameChar;
    if ((c >= '0' && c <= '9') || c == '-' || c == '.') bits |= kNameChar;
    // Bytes from 0x80 on are taken as they stand, well-formed UTF-8 or not, as the IDE does.
    bool printable = c >= 0x20;
    if ((printable || c == '\t') && c != '<' && c != '&' && c != ']') bits |= kPlainText;
    if (printable && c != '<' && c != '&' && c != '"' && c != '\'') bits |= kPlainValue;
    classes[static_cast<std::size_t>(c)] = bits;
  }
  return classes;
}

inline constexpr std::array<std::uint8_t, 256> kClasses = MakeClasses();

inline bool Is(char c, Class bits) { return (kClasses[static_cast<unsigned char>(c)] & bits) != 0; }

// Word-at-a-time tests: eight bytes at once, for runs of bytes that need no attention.
inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Nonzero when some byte of `word` is below `limit` (at most 0x80); bytes from 0x80 on never are.
constexpr std::uint64_t AnyBelow(std::uint64_t word, unsigned char limit) {
  return (word - kOnes * limit) & ~word & kHighBits;
}
// Nonzero when some byte of `word` is `c`.
constexpr std::uint64_t AnyEqual(std::uint64_t word, char c) {
  return AnyBelow(word ^ (kOnes * static_cast<unsigned char>(c)), 1);
}

// How many bytes of a word come before the first one that `stops` (from the tests above)
// marks, all of them plain. On a big-endian machine, where the marks after a marked byte fall on
// the bytes before it in memory, none is known to be plain.
inline std::size_t PlainBytesBefore(std::uint64_t stops) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<std::size_t>(std::countr_zero(stops)) / 8;
  } else {
    return 0;
  }
}

// Sixteen bytes a step, where the compiler offers byte vectors and the processor SSE2 (every
// x86-64 one has it): a bit for each of the sixteen bytes at `p` that is below 0x20 or one of
// `stops`, the first byte in the lowest bit. Elsewhere only the word-at-a-time tests are used.
#if defined(__GNUC__) && defined(__SSE2__)
inline constexpr bool kWideSteps = true;
template <typename... Stop>
inline unsigned WideStops(const char* p, Stop... stops) {
  using Bytes = unsigned char __attribute__((vector_size(16)));
  using SignedBytes = char __attribute__((vector_size(16)));
  Bytes bytes;
  std::memcpy(&bytes, p, sizeof bytes);
  Bytes marks = bytes < 0x20;
  ((marks |= bytes == static_cast<unsigned char>(stops)), ...);
  return static_cast<unsigned>(__builtin_ia32_pmovmskb128(reinterpret_cast<SignedBytes>(marks)));
}
#else
inline constexpr bool kWideSteps = false;
template <typename... Stop>
inline unsigned WideStops(const char*, Stop...) {
  return 0;
}
#endif

// The bytes of a word below 0x20 or equal to one of `stops`, marked as the tests above mark them:
// every one of them, and nothing before the first.
template <typename... Stop>
constexpr std::uint64_t WordStops(std::uint64_t word, Stop... stops) {
  return (AnyBelow(word, 0x20) | ... | AnyEqual(word, stops));
}

// Moves past the bytes from `p` for which `plain(byte)` holds and returns where the run ends:
// every byte below 0x20 and every one of `stops` must fail `plain`; of those, a plain one (a tab
// in text) is stepped over. Sixteen or eight bytes are read only while that many remain before
// `end`, the rest byte by byte, where the NUL after the text ends every run.
template <typename Plain, typename... Stop>
inline char* SkipRun(char* p, const char* end, Plain plain, Stop... stops) {
  if constexpr (kWideSteps) {
    while (end - p >= 16) {
      const unsigned marks = WideStops(p, stops...);
      if (marks == 0) {
        p += 16;
        continue;
      }
      p += std::countr_zero(marks);
      if (!plain(*p)) return p;
      ++p;
    }
  }
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const std::uint64_t marks = WordStops(word, stops...);
    if (marks == 0) {
      p += 8;
      continue;
    }
    p += PlainBytesBefore(marks);
    if (!plain(*p)) return p;
    ++p;
  }
  while (plain(*p)) ++p;
  return p;
}

// Character data up to a byte that needs a look: a control character (tab included, which is
// plain but rare), "<", "&" or "]".
inline char* SkipPlainText(char* p, const char* end) {
  return SkipRun(
      p, end, [](char c) { return Is(c, kPlainText); }, '<', '&', ']');
}

// The same for an attribute value, which stops at either quote too.
inline char* SkipPlainValue(char* p, const char* end) {
  return SkipRun(
      p, end, [](char c) { return Is(c, kPlainValue); }, '<', '&', '"', '\'');
}

// The bytes up to `stop` or a control character, for comments, CDATA sections and processing
// instructions.
inline char* SkipUntilByte(char* p, const char* end, char stop) {
  return SkipRun(
      p, end, [stop](char c) { return static_cast<unsigned char>(c) >= 0x20 && c != stop; }, stop);
}

// True when the literal stands at `p`. Safe at the end of the text: its NUL stops the compare.
inline bool StartsWith(const char* p, std::string_view literal) {
  for (char c : literal) {
    if (*p++ != c) return false;
  }
  return true;
}

// The character of one of the five predefined entities.
inline std::optional<char> PredefinedEntity(std::string_view name) {
  if (name == "lt") return '<';
  if (name == "gt") return '>';
  if (name == "amp") return '&';
  if (name == "apos") return '\'';
  if (name == "quot") return '"';
  return std::nullopt;
}

// Reads a character reference "&#...;" or "&#x...;" at `amp`. Returns the byte after its ";"
// and sets `code`, or nullptr when it is malformed. Codes past U+10FFFF stop growing, so they
// never overflow and stay out of range.
inline const char* ParseCharacterReference(const char* amp, std::uint32_t& code) {
  const char* p = amp + 2;
  const bool hex = *p == 'x';
  if (hex) ++p;
  const char* digits = p;
  std::uint32_t value = 0;
  for (;; ++p) {
    char c = *p;
    std::uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + digit;
  }
  if (p == digits || *p != ';') return nullptr;
  code = value;
  return p + 1;
}

}  // namespace orva::xml::chars
