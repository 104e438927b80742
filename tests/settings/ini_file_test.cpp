// The INI model on bytes held in memory: how a file is read, looked up, written into and written
// out again, in each of its encodings. Every expected file is spelled out byte for byte.
#include "ini_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fuzz_inputs.h"
#include "settings_check.h"
#include "stored_text.h"
#include "test_support.h"

namespace orva {
namespace {

// `text` as UTF-16 bytes, each unit low byte first (or high byte first for big-endian).
std::string Utf16(std::u16string_view text, bool big_endian) {
  std::string bytes;
  for (char16_t unit : text) {
    // Splitting by shifts keeps the result independent of the host's own byte order. U+20AC gives
    // high 0x20 and low 0xAC, so the little-endian bytes are AC 20 and the big-endian ones 20 AC.
    // No mark is added here, which lets a case build UTF-16 without a mark or join broken pieces
    // by hand.
    char high = static_cast<char>(unit >> 8);
    char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}
// The mark FF FE is U+FEFF with its low byte first; the big-endian form below starts with FE FF.
// Parsing picks the encoding from these two bytes.
std::string Utf16Le(std::u16string_view text) { return "\xFF\xFE" + Utf16(text, false); }
std::string Utf16Be(std::u16string_view text) { return "\xFE\xFF" + Utf16(text, true); }

// ---------------------------------------------------------------------------------------------
// Reading: what a lookup gives for a file.

struct ReadCase {
  // Becomes the last part of the test's name, so it has to be unique in the table and hold
  // letters, digits or underscores.
  const char* name;
  // A std::string rather than a C string, because UTF-16 files and the control byte case contain
  // NUL bytes that would end a C string early.
  std::string file;
  std::string section;
  std::string key;
  std::optional<std::string> raw;  // what FindValue gives; nullopt = missing
  std::string read;                // what ReadString gives with the default "DEFAULT"
  // GoogleTest finds this by argument lookup and prints the case name on a failure instead of a
  // dump of the struct's bytes.
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
};

class IniReadTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadTest, LooksUpTheEntry) {
  const ReadCase& c = GetParam();
  IniFile ini = IniFile::Parse(c.file);
  // The raw value is already trimmed but still has its quotes, while ReadString also takes one
  // matching pair off. An entry that is present but empty gives "" from both, so the default shows
  // up just where FindValue gives nullopt.
  EXPECT_EQ(ini.FindValue(c.section, c.key), c.raw);
  EXPECT_EQ(ini.ReadString(c.section, c.key, "DEFAULT"), c.read);
}

// A lookup settles on the first section whose name matches and does not go on to a second one:
// with j in the first [S] and k in the second, k is missing. Names match without regard to ASCII
// case only, so the UTF-8 bytes of a small and a capital U umlaut differ. The control byte case
// passes its length, 11, because its last byte is a NUL: five bytes for the section line, two for
// "k=", then 01, v, 1F and 00.
const ReadCase kReadCases[] = {
    {"PlainEntry", "[S]\r\nk=v\r\n", "S", "k", "v", "v"},
    {"BlanksAroundValue", "[S]\r\nk=  v w \t\r\n", "S", "k", "v w", "v w"},
    {"BlanksAroundEquals", "[S]\r\n  k \t=\t v\r\n", "S", "k", "v", "v"},
    {"ControlBytesTrimmed", std::string("[S]\r\nk=\x01v\x1F\0", 11), "S", "k", "v", "v"},
    {"EmptyValue", "[S]\r\nk=\r\n", "S", "k", "", ""},
    {"DoubleQuotesStripped", "[S]\r\nk=\"x\"\r\n", "S", "k", "\"x\"", "x"},
    {"ApostrophesStripped", "[S]\r\nk='x'\r\n", "S", "k", "'x'", "x"},
    {"QuotesInsideBlanksStripped", "[S]\r\nk= \"a b\" \r\n", "S", "k", "\"a b\"", "a b"},
    {"OnlyOuterPairStripped", "[S]\r\nk=\"a\"b\"\r\n", "S", "k", "\"a\"b\"", "a\"b"},
    {"TwoQuotesGiveEmpty", "[S]\r\nk=\"\"\r\n", "S", "k", "\"\"", ""},
    {"OneDoubleQuoteUnchanged", "[S]\r\nk=\"\r\n", "S", "k", "\"", "\""},
    {"OneApostropheUnchanged", "[S]\r\nk='\r\n", "S", "k", "'", "'"},
    {"MixedQuotesUnchanged", "[S]\r\nk=\"x'\r\n", "S", "k", "\"x'", "\"x'"},
    {"QuoteAtOneEndUnchanged", "[S]\r\nk=\"x\r\n", "S", "k", "\"x", "\"x"},
    {"KeyInOtherCase", "[S]\r\nBUILDsystem=Ant\r\n", "S", "BuildSystem", "Ant", "Ant"},
    {"SectionInOtherCase", "[orva_melox]\r\nk=v\r\n", "ORVA_MELOX", "k", "v", "v"},
    {"CaseBeyondAsciiMatters", "[S]\r\n\xC3\xBC=v\r\n", "S", "\xC3\x9C", std::nullopt, "DEFAULT"},
    {"FirstEntryCounts", "[S]\r\nk=1\r\nK=2\r\n", "S", "k", "1", "1"},
    {"FirstSectionCounts", "[S]\r\nk=1\r\n[s]\r\nk=2\r\n", "S", "k", "1", "1"},
    {"LaterSectionSearchedOnlyWhenFirstLacksIt", "[S]\r\nj=1\r\n[S]\r\nk=2\r\n", "S", "k",
     std::nullopt, "DEFAULT"},
    {"ValueWithEquals", "[S]\r\nk=a=b\r\n", "S", "k", "a=b", "a=b"},
    {"NonAsciiBytesKept", "[S]\r\nk=M\xC3\xBCller \xE2\x82\xAC\r\n", "S", "k",
     "M\xC3\xBCller \xE2\x82\xAC", "M\xC3\xBCller \xE2\x82\xAC"},
    {"BytesThatAreNotUtf8Kept", "[S]\r\nk=\xFF\xC3\r\n", "S", "k", "\xFF\xC3", "\xFF\xC3"},
    {"LfLineEnds", "[S]\nj=1\nk=2", "S", "k", "2", "2"},
    {"CrLineEnds", "[S]\rj=1\rk=2\r", "S", "k", "2", "2"},
    {"CommentIsNoEntry", "[S]\r\n;k=v\r\n", "S", ";k", std::nullopt, "DEFAULT"},
    {"HashLineIsAnEntry", "[S]\r\n#k=v\r\n", "S", "#k", "v", "v"},
    {"LineWithoutEqualsHasEmptyKey", "[S]\r\n lonely line \r\n", "S", "", "lonely line",
     "lonely line"},
    {"EntriesBeforeFirstSectionDropped", "k=v\r\n[S]\r\n", "S", "k", std::nullopt, "DEFAULT"},
    {"SectionNameIsTheTextBetweenBrackets", "[ S ]\r\nk=v\r\n", " S ", "k", "v", "v"},
    {"SectionNameWithBlanksIsNotTrimmed", "[ S ]\r\nk=v\r\n", "S", "k", std::nullopt, "DEFAULT"},
    {"LeadingBlockIsNoSection", ";c\r\nk=v\r\n", ";c", "k", std::nullopt, "DEFAULT"},
    // A section line needs both brackets, at the very ends; anything else stays in the section.
    {"UnclosedBracketLineIsNoSection", "[S]\r\n[T\r\nk=v\r\n", "S", "k", "v", "v"},
    {"ClosingBracketAloneIsNoSection", "[S]\r\nT]\r\nk=v\r\n", "S", "k", "v", "v"},
    {"TextAfterClosingBracketIsNoSection", "[S]\r\n[T]x\r\nk=v\r\n", "S", "k", "v", "v"},
    {"BracketLineIsASectionEvenWithEquals", "[a=b]\r\nk=v\r\n", "a=b", "k", "v", "v"},
    {"EmptyBracketsNameAnEmptySection", "[]\r\nk=v\r\n", "", "k", "v", "v"},
    {"SemicolonInsideALineIsNoComment", "[S]\r\nk;x=v\r\n", "S", "k;x", "v", "v"},
    {"MissingSection", "[S]\r\nk=v\r\n", "T", "k", std::nullopt, "DEFAULT"},
    {"MissingEntry", "[S]\r\nk=v\r\n", "S", "j", std::nullopt, "DEFAULT"},
    {"EmptyFile", "", "S", "k", std::nullopt, "DEFAULT"},
    {"Utf8MarkIsNotPartOfTheFirstLine", "\xEF\xBB\xBF[S]\r\nk=v\r\n", "S", "k", "v", "v"},
    {"Utf16LittleEndian", Utf16Le(u"[S]\r\nk=\u00FC\u20AC\r\n"), "S", "k", "\xC3\xBC\xE2\x82\xAC",
     "\xC3\xBC\xE2\x82\xAC"},
    {"Utf16BigEndian", Utf16Be(u"[S]\r\nk=\u00FC\u20AC\r\n"), "S", "k", "\xC3\xBC\xE2\x82\xAC",
     "\xC3\xBC\xE2\x82\xAC"},
    {"Utf16SurrogatePair", Utf16Le(u"[S]\r\nk=\U0001F600\r\n"), "S", "k", "\xF0\x9F\x98\x80",
     "\xF0\x9F\x98\x80"},
    {"Utf16WithoutMarkReadAsUtf8", Utf16(u"[S]\r\nk=v\r\n", false), "S", "k", std::nullopt,
     "DEFAULT"},
};

// The case name is appended to the test name, as in Cases/IniReadTest.LooksUpTheEntry/PlainEntry,
// so one row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Writing: the whole file after a few writes into the model of a file.

struct Write {
  // Section, key and value are given as UTF-8 bytes whatever the encoding of the file; the model
  // converts them when it writes the file out.
  std::string section;
  std::string key;
  std::string value;
};

struct WriteCase {
  const char* name;
  std::string file;
  // Applied in this order, which is also the order in which new entries are appended. An empty
  // list checks what parsing and writing out do by themselves.
  std::vector<Write> writes;
  std::string expected;
  friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteTest, WritesTheWholeFile) {
  const WriteCase& c = GetParam();
  // Parsing and writing work on the model in memory, so no file on disk is involved; the bytes
  // come into being in Serialise.
  IniFile ini = IniFile::Parse(c.file);
  for (const Write& write : c.writes) ini.WriteString(write.section, write.key, write.value);
  EXPECT_EQ(ini.Serialise(), c.expected);
}

// The written form has CRLF line ends, no blanks around the equals sign and one empty line between
// sections, but none after the leading block. That block starts at the first comment line: "stray
// line" and "k0=dropped" before it are lost, "k=v" after it stays, though no write can reach it.
// Literals such as "a\xFF" "b" are split because a hex escape would otherwise take the b as
// another digit. ED A0 80 ED B0 80 would turn into a real surrogate pair in UTF-16 and come back
// as four other bytes, hence the change to UTF-8.
const WriteCase kWriteCases[] = {
    {"NewFileWithSevenEmptyEntries",
     "",
     {{"ORVA_MELOX", "BuildSystem", ""},
      {"ORVA_MELOX", "NdkPath", ""},
      {"ORVA_MELOX", "SdkPath", ""},
      {"ORVA_MELOX", "Filename", ""},
      {"ORVA_MELOX", "Libraries", ""},
      {"ORVA_MELOX", "TargetCPU", ""},
      {"ORVA_MELOX", "CustomOptions", ""}},
     "[ORVA_MELOX]\r\nBuildSystem=\r\nNdkPath=\r\nSdkPath=\r\nFilename=\r\nLibraries=\r\n"
     "TargetCPU=\r\nCustomOptions=\r\n"},
    {"NothingWrittenGivesNothing", "", {}, ""},
    {"ExistingEntrySetInPlace",
     "[S]\r\na=1\r\nb=2\r\nc=3\r\n",
     {{"S", "b", "two"}},
     "[S]\r\na=1\r\nb=two\r\nc=3\r\n"},
    {"KeyKeepsItsOwnCase",
     "[orva_melox]\r\nbuildSYSTEM=Ant\r\n",
     {{"ORVA_MELOX", "BuildSystem", "Gradle"}},
     "[orva_melox]\r\nbuildSYSTEM=Gradle\r\n"},
    {"FirstMatchWritten", "[S]\r\nk=1\r\nK=2\r\n", {{"S", "k", "3"}}, "[S]\r\nk=3\r\nK=2\r\n"},
    {"FirstOfTwoSectionsWritten",
     "[S]\r\na=1\r\n[s]\r\na=2\r\n",
     {{"S", "A", "3"}},
     "[S]\r\na=3\r\n\r\n[s]\r\na=2\r\n"},
    {"MissingEntryAppendedAtEndOfItsSection",
     "[A]\r\na=1\r\n; last line of A\r\n\r\n[B]\r\nb=2\r\n",
     {{"A", "n", "v"}},
     "[A]\r\na=1\r\n; last line of A\r\nn=v\r\n\r\n[B]\r\nb=2\r\n"},
    {"MissingSectionAppendedAfterLast",
     "[A]\r\na=1\r\n",
     {{"B", "b", "2"}, {"B", "c", "3"}},
     "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\nc=3\r\n"},
    {"OtherSectionWithCommentsSurvives",
     "[Other]\r\n; kept\r\nx = 1\r\n;also kept\r\n[ORVA_MELOX]\r\nNdkPath=a\r\n",
     {{"ORVA_MELOX", "NdkPath", "b"}},
     "[Other]\r\n; kept\r\nx=1\r\n;also kept\r\n\r\n[ORVA_MELOX]\r\nNdkPath=b\r\n"},
    {"LeadingCommentBlock",
     "stray line\r\nk0=dropped\r\n; header\r\nk=v\r\n;more\r\n[S]\r\na=1\r\n",
     {{"S", "a", "2"}},
     "; header\r\nk=v\r\n;more\r\n[S]\r\na=2\r\n"},
    {"LeadingBlockAloneThenNewSection",
     "  ; only a comment  \r\n",
     {{"S", "a", "1"}},
     "; only a comment\r\n[S]\r\na=1\r\n"},
    {"LeadingBlockEntryNotWritten",
     "; header\r\na=1\r\n",
     {{"; header", "a", "2"}},
     "; header\r\na=1\r\n[; header]\r\na=2\r\n"},
    {"EmptyLinesAndBlanksNormalised",
     "\r\n\r\n  [S]  \r\n\r\n  a = 1  \r\n\r\n\r\n[T]\r\n",
     {{"T", "b", "2"}},
     "[S]\r\na=1\r\n\r\n[T]\r\nb=2\r\n"},
    {"EmptySectionsKept",
     "[A]\r\n[B]\r\n",
     {{"C", "c", "3"}},
     "[A]\r\n\r\n[B]\r\n\r\n[C]\r\nc=3\r\n"},
    {"BracketLinesThatAreNoSectionsWrittenAsEntries",
     "[S]\r\n[T\r\nU]\r\n",
     {{"S", "k", "1"}},
     "[S]\r\n=[T\r\n=U]\r\nk=1\r\n"},
    {"LineWithoutEqualsWrittenWithEquals",
     "[S]\r\nlonely\r\n",
     {{"S", "a", "1"}},
     "[S]\r\n=lonely\r\na=1\r\n"},
    {"LfAndCrLineEndsBecomeCrLf", "[S]\na=1\rb=2\n", {{"S", "a", "3"}}, "[S]\r\na=3\r\nb=2\r\n"},
    {"LastLineGetsItsLineEnd", "[S]\r\na=1", {{"S", "b", "2"}}, "[S]\r\na=1\r\nb=2\r\n"},
    {"QuotesStayInTheFile",
     "[S]\r\nq=\"x\"\r\n",
     {{"S", "a", "'y'"}},
     "[S]\r\nq=\"x\"\r\na='y'\r\n"},
    {"ValueWithEqualsAndNonAsciiWrittenAsIs",
     "",
     {{"S", "k", "a=b \xC3\xBC\xE2\x82\xAC \\x"}},
     "[S]\r\nk=a=b \xC3\xBC\xE2\x82\xAC \\x\r\n"},
    {"Utf8MarkWrittenBack",
     "\xEF\xBB\xBF[S]\r\na=1\r\n",
     {{"S", "a", "2"}},
     "\xEF\xBB\xBF[S]\r\na=2\r\n"},
    {"Utf8MarkAloneKept", "\xEF\xBB\xBF", {{"S", "a", "1"}}, "\xEF\xBB\xBF[S]\r\na=1\r\n"},
    {"Utf16LittleEndianWrittenBack",
     Utf16Le(u"[S]\r\na=1\r\n"),
     {{"S", "a", "\xC3\xBC\xF0\x9F\x98\x80"}},
     Utf16Le(u"[S]\r\na=\u00FC\U0001F600\r\n")},
    {"Utf16BigEndianWrittenBack",
     Utf16Be(u"[S]\na=1"),
     {{"S", "b", "\xE2\x82\xAC"}},
     Utf16Be(u"[S]\r\na=1\r\nb=\u20AC\r\n")},
    {"Utf16MarkAloneKept", "\xFF\xFE", {{"S", "a", "1"}}, Utf16Le(u"[S]\r\na=1\r\n")},
    {"Utf16LoneSurrogateWrittenBackAsItWas",
     "\xFF\xFE" + Utf16(u"[S]\r\nk=", false) + std::string("\x00\xDC", 2) + Utf16(u"\r\n", false),
     {{"S", "a", "1"}},
     "\xFF\xFE" + Utf16(u"[S]\r\nk=", false) + std::string("\x00\xDC", 2) +
         Utf16(u"\r\na=1\r\n", false)},
    {"Utf16OddLastByteBecomesReplacementCharacter",
     Utf16Le(u"[S]\r\nk=v") + "A",
     {},
     Utf16Le(u"[S]\r\nk=v\uFFFD\r\n")},
    // UTF-16 cannot carry them: the file becomes UTF-8 with its mark and keeps every byte.
    {"BytesNotUtf8InUtf16FileKeptAsUtf8",
     Utf16Le(u"[S]\r\nx=\u00FC\r\n"),
     {{"S", "k",
       "a\xFF"
       "b"}},
     "\xEF\xBB\xBF[S]\r\nx=\xC3\xBC\r\nk=a\xFF"
     "b\r\n"},
    {"EncodedSurrogatePairInUtf16BigEndianFileKeptAsUtf8",
     Utf16Be(u"[S]\r\n"),
     {{"S", "k", "\xED\xA0\x80\xED\xB0\x80"}},
     "\xEF\xBB\xBF[S]\r\nk=\xED\xA0\x80\xED\xB0\x80\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------

TEST(IniFileTest, EncodingFollowsTheMark) {
  // A model made without a file counts as UTF-8 without a mark, the same as a parsed file that has
  // none.
  EXPECT_EQ(IniFile().Encoding(), TextEncoding::kUtf8);
  EXPECT_EQ(IniFile::Parse("[S]\r\n").Encoding(), TextEncoding::kUtf8);
  // The mark alone decides, even when no text follows it, so an empty file that has one keeps its
  // encoding for later writes.
  EXPECT_EQ(IniFile::Parse("\xEF\xBB\xBF").Encoding(), TextEncoding::kUtf8Bom);
  EXPECT_EQ(IniFile::Parse("\xFF\xFE").Encoding(), TextEncoding::kUtf16Le);
  EXPECT_EQ(IniFile::Parse("\xFE\xFF").Encoding(), TextEncoding::kUtf16Be);
}

TEST(IniFileTest, ReadThenWrittenFileIsStable) {
  // A file already in the written form comes out byte for byte as it went in.
  const std::string file =
      "; leading\r\nx=1\r\n[Other]\r\n;note\r\n=lonely\r\na=\"q\"\r\n\r\n[ORVA_MELOX]\r\n"
      "BuildSystem=Ant\r\nNdkPath=C:\\ndk\r\n";
  // The text holds the forms that are easiest to disturb: an entry inside the leading block, a
  // comment within a section, an entry with an empty key, a quoted value and backslashes.
  // "=lonely" is what a line without an equals sign is written as, so a second pass has to leave
  // it alone.
  EXPECT_EQ(IniFile::Parse(file).Serialise(), file);
}

// The fuzz target's corpus and the inputs it once failed on read and write back the same.
TEST(IniFileTest, InputsFoundByFuzzingWriteBackTheSame) {
  const test::FuzzInputs inputs = test::FuzzInputsOf("fuzz_settings", "settings-corpus");
  // Without this check a missing corpus folder would leave the loop with little or nothing to do
  // and the test would pass unnoticed.
  ASSERT_FALSE(inputs.corpus.empty()) << "no fuzz corpus at " << ORVA_FUZZ_DIR;
  for (const std::filesystem::path& file : inputs.All()) {
    // Adds the file's path to a failure message, since the expectation below is the same for each
    // input.
    SCOPED_TRACE(file.string());
    // The fault comes back as text, and an empty text means that reading and writing back agreed.
    EXPECT_EQ(fuzz::SettingsFault(test::ReadBytes(file)), "");
  }
  // Puts the number of kept inputs into the test report. It is recorded rather than checked, so
  // having none of them is not a failure.
  RecordProperty("kept_crash_inputs", static_cast<int>(inputs.kept.size()));
}

// The settings store's stored form of a one-line value, read back by the plain rules of the file
// alone (trimming, one pair of quotes off), as any reader of these files reads it.
TEST(StoredTextTest, OneLineValuesComeBackThroughThePlainReadRules) {
  // These are values that trimming or quote stripping could change, with a few plain ones beside
  // them. The one with NUL bytes at both ends passes its length, 3, since the literal would
  // otherwise count as empty.
  const std::string values[] = {"",
                                "plain",
                                " lead",
                                "trail ",
                                "\tboth\t",
                                " ",
                                "\"q\"",
                                "'q'",
                                "\"C:\\lib one\";\"C:\\lib two\"",
                                "\"",
                                "\"\"",
                                "\"x'",
                                std::string("\0x\0", 3),
                                "k = v",
                                " \xC3\xBC "};
  for (const std::string& value : values) {
    IniFile written;
    written.WriteString("S", "k", EncodeStoredText(value));
    // ReadString knows nothing of the stored form, so for a value on one line the encoding may add
    // no more than what these rules take off again. " lead" is stored with double quotes around
    // it; without them it would come back as "lead". The default "missing" tells a lost entry from
    // an empty value.
    EXPECT_EQ(IniFile::Parse(written.Serialise()).ReadString("S", "k", "missing"), value)
        << "stored as [" << EncodeStoredText(value) << "]";
  }
}

// Values the read rules keep as they are go into the file byte for byte, as they always did.
TEST(StoredTextTest, OrdinaryValuesAreWrittenAsTheyAre) {
  // None of these begins or ends with a blank or has a matching outer pair of quotes, so reading
  // returns them unchanged. A tab inside the value is left alone by trimming, and "\\n" is a
  // backslash and an n, not a line break.
  for (std::string value : {"", "Ant", "C:\\android\\sdk", "a b", "\"x", "x'", "'", "\"a\"b",
                            "-dA=1", "\xC3\xBC", "a\tb", "\\n"}) {
    EXPECT_EQ(EncodeStoredText(value), value);
  }
}

TEST(StripQuotesTest, RemovesOnlyAMatchingOuterPair) {
  EXPECT_EQ(StripQuotes("\"x\""), "x");
  EXPECT_EQ(StripQuotes("'x'"), "x");
  EXPECT_EQ(StripQuotes("''"), "");
  // One quote is both the first and the last character, so comparing the two ends is not enough:
  // at least two characters are needed before a pair can come off.
  EXPECT_EQ(StripQuotes("'"), "'");
  EXPECT_EQ(StripQuotes("\"x'"), "\"x'");
  EXPECT_EQ(StripQuotes("x\""), "x\"");
  EXPECT_EQ(StripQuotes(""), "");
}

}  // namespace
}  // namespace orva
