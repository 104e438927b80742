// The byte-level text helpers the reader and the settings store share: which mark a file starts
// with, ASCII-only case folding, and the UTF-8 form of a code point at each length boundary.
#include "text_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "utf8.h"

namespace orva {
namespace {

using namespace std::string_literals;

struct MarkCase {
  const char* name;
  std::string bytes;
  ByteOrderMark mark;
  std::string mark_bytes;  // what ByteOrderMarkBytes gives for `mark`
  friend void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }
};

class ByteOrderMarkTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(ByteOrderMarkTest, DetectsTheMarkAndGivesItsBytes) {
  const MarkCase& c = GetParam();
  EXPECT_EQ(DetectByteOrderMark(c.bytes), c.mark);
  EXPECT_EQ(ByteOrderMarkBytes(c.mark), c.mark_bytes);
}

const MarkCase kMarkCases[] = {
    {"Empty", "", ByteOrderMark::kNone, ""},
    {"NoMark", "<?xml", ByteOrderMark::kNone, ""},
    {"Utf8MarkAlone", "\xEF\xBB\xBF", ByteOrderMark::kUtf8, "\xEF\xBB\xBF"},
    {"Utf8MarkThenText", "\xEF\xBB\xBF[S]", ByteOrderMark::kUtf8, "\xEF\xBB\xBF"},
    // A file cut short after two bytes of the mark has no mark at all.
    {"Utf8MarkCutShort", "\xEF\xBB", ByteOrderMark::kNone, ""},
    {"Utf8MarkBytesSwapped", "\xBB\xEF\xBF", ByteOrderMark::kNone, ""},
    {"Utf16LittleEndian", "\xFF\xFE[\0"s, ByteOrderMark::kUtf16LittleEndian, "\xFF\xFE"},
    {"Utf16BigEndian", "\xFE\xFF\0["s, ByteOrderMark::kUtf16BigEndian, "\xFE\xFF"},
    {"LoneFF", "\xFF", ByteOrderMark::kNone, ""},
    {"MarkNotAtStart", "a\xEF\xBB\xBF", ByteOrderMark::kNone, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ByteOrderMarkTest, ::testing::ValuesIn(kMarkCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct CaseFoldCase {
  const char* name;
  std::string a;
  std::string b;
  bool equal;
  friend void PrintTo(const CaseFoldCase& c, std::ostream* os) { *os << c.name; }
};

class AsciiCaseTest : public ::testing::TestWithParam<CaseFoldCase> {};

TEST_P(AsciiCaseTest, FoldsOnlyAsciiLetters) {
  const CaseFoldCase& c = GetParam();
  EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal);
  EXPECT_EQ(EqualsIgnoringAsciiCase(c.b, c.a), c.equal);
}

const CaseFoldCase kCaseFoldCases[] = {
    {"BothEmpty", "", "", true},
    {"SameText", "UTF-8", "UTF-8", true},
    {"OtherCase", "ORVA_MELOX", "orva_melox", true},
    {"MixedCase", "BuildSystem", "bUILDsYSTEM", true},
    {"FirstAndLastLetters", "AZ", "az", true},
    {"Prefix", "utf-8", "utf-", false},
    {"OtherLetter", "latin1", "latin2", false},
    // Neighbours of the letters that a fold by setting bit 0x20 would wrongly match.
    {"AtSignAndBacktick", "@", "`", false},
    {"BracketAndBrace", "[", "{", false},
    {"CaretAndTilde", "^", "~", false},
    // Bytes from 0x80 on are never folded: not Latin-1 letters, not UTF-8 sequences.
    {"Latin1Letters", "\xC0", "\xE0", false},
    {"Utf8Letters", "\xC3\x84", "\xC3\xA4", false},
    {"HighByteAgainstAscii", "\xC1", "A", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, AsciiCaseTest, ::testing::ValuesIn(kCaseFoldCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct EncodeCase {
  const char* name;
  std::uint32_t code;
  std::string bytes;
  friend void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }
};

class Utf8EncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Utf8EncodeTest, WritesTheShortestForm) {
  const EncodeCase& c = GetParam();
  char bytes[4] = {};
  EXPECT_EQ(std::string(bytes, EncodeUtf8(c.code, bytes)), c.bytes);
  std::string appended = "x";
  AppendUtf8(c.code, appended);
  EXPECT_EQ(appended, "x" + c.bytes);
}

const EncodeCase kEncodeCases[] = {
    {"Nul", 0x00, "\0"s},
    {"LastOneByte", 0x7F, "\x7F"},
    {"FirstTwoBytes", 0x80, "\xC2\x80"},
    {"LastTwoBytes", 0x7FF, "\xDF\xBF"},
    {"FirstThreeBytes", 0x800, "\xE0\xA0\x80"},
    // Lone surrogates keep their three-byte form, so they are written back as they were read.
    {"HighSurrogate", 0xD800, "\xED\xA0\x80"},
    {"LowSurrogate", 0xDFFF, "\xED\xBF\xBF"},
    {"Replacement", 0xFFFD, "\xEF\xBF\xBD"},
    {"LastThreeBytes", 0xFFFF, "\xEF\xBF\xBF"},
    {"FirstFourBytes", 0x10000, "\xF0\x90\x80\x80"},
    {"Last", 0x10FFFF, "\xF4\x8F\xBF\xBF"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Utf8EncodeTest, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orva
