// The lines of a properties file as java.util.Properties reads them, and the merge that puts new
// lines in place for some keys. The exact bytes of merged local.properties files, and what Java
// reads back from them, are in sdk_location_file_test.cpp.
#include "properties_lines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fuzz_inputs.h"
#include "properties_merge_check.h"
#include "test_support.h"

namespace orva::properties {
namespace {

// A segment in a few characters, so that a case reads as one line: "E[key]" for an entry, "C"
// a comment, "B" a blank line; then the bytes it covers, its line count when more than one, "~"
// when it asks for a continuation at the file's end, "!" for a malformed key.
std::string Describe(std::string_view text, const Segment& segment) {
  std::string out;
  switch (segment.kind) {
    case Segment::Kind::kEntry:
      out = "E[" + segment.key + "]";
      break;
    case Segment::Kind::kComment:
      out = "C";
      break;
    case Segment::Kind::kBlank:
      out = "B";
      break;
  }
  out += "'" + std::string(text.substr(segment.begin, segment.end - segment.begin)) + "'";
  if (segment.lines != 1) out += std::to_string(segment.lines);
  if (segment.continued_at_end) out += "~";
  if (segment.malformed_key) out += "!";
  return out;
}

std::vector<std::string> Segments(std::string_view text) {
  std::vector<std::string> described;
  SegmentReader reader(text);
  Segment segment;
  std::size_t next = 0;
  while (reader.Next(segment)) {
    // The segments follow each other without a gap, and each ends with its line end.
    EXPECT_EQ(segment.begin, next);
    EXPECT_LE(segment.line_end_size, segment.end - segment.begin);
    next = segment.end;
    described.push_back(Describe(text, segment));
  }
  EXPECT_EQ(next, text.size()) << "the segments cover the whole text";
  return described;
}

struct SegmentCase {
  const char* name;
  // Failures name the case instead of dumping its bytes.
  friend void PrintTo(const SegmentCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  std::vector<std::string> segments;
};

class SegmentTest : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentTest, ReadsAsJavaDoes) { EXPECT_EQ(Segments(GetParam().text), GetParam().segments); }

const SegmentCase kSegmentCases[] = {
    {"Empty", "", {}},
    {"EqualsSign", "a=1\n", {"E[a]'a=1\n'"}},
    {"ColonAndBlanks", "  key : value\r\n", {"E[key]'  key : value\r\n'"}},
    {"BlankEndsTheKey", "key value", {"E[key]'key value'"}},
    {"FormFeedAndTabAreBlanks", "\f\tkey\fv\n", {"E[key]'\f\tkey\fv\n'"}},
    {"CommentsAndBlankLines",
     "# c\n! d\n\n \t\f\n  # e\n",
     {"C'# c\n'", "C'! d\n'", "B'\n'", "B' \t\f\n'", "C'  # e\n'"}},
    {"EscapedSeparatorsInTheKey", "k\\=e\\:y\\ z=v\n", {"E[k=e:y z]'k\\=e\\:y\\ z=v\n'"}},
    {"EscapedDotIsADot", "sdk\\.dir=x\n", {"E[sdk.dir]'sdk\\.dir=x\n'"}},
    {"UnicodeEscape", "sdk\\u002edir=x\n", {"E[sdk.dir]'sdk\\u002edir=x\n'"}},
    {"UnicodeEscapeBeyondAscii", "\\u00e9=x\n", {"E[\xC3\xA9]'\\u00e9=x\n'"}},
    {"MalformedUnicodeEscape", "a\\u00g1=x\n", {"E[a]'a\\u00g1=x\n'!"}},
    {"LetterEscapes", "a\\tb\\nc\\rd\\fe=x\n", {"E[a\tb\nc\rd\fe]'a\\tb\\nc\\rd\\fe=x\n'"}},
    {"HashInTheKeyIsNoComment", "\\#k=v\n", {"E[#k]'\\#k=v\n'"}},
    {"EmptyKey", "=v\n:w\n", {"E[]'=v\n'", "E[]':w\n'"}},
    {"ByteOrderMarkIsPartOfTheKey",
     "\xEF\xBB\xBFsdk.dir=x\n",
     {"E[\xEF\xBB\xBFsdk.dir]'\xEF\xBB\xBFsdk.dir=x\n'"}},
    // A line whose end follows an odd number of backslashes goes on, its next line's leading
    // blanks left out; an even number ends it.
    {"ContinuedValue", "a=1\\\n   2\nb=2\n", {"E[a]'a=1\\\n   2\n'2", "E[b]'b=2\n'"}},
    {"ThreeBackslashesContinue", "a=\\\\\\\nb\n", {"E[a]'a=\\\\\\\nb\n'2"}},
    {"TwoBackslashesEnd", "a=1\\\\\nb=2", {"E[a]'a=1\\\\\n'", "E[b]'b=2'"}},
    {"KeyGoesOnOverTheLineBreak", "sdk\\\n  .dir=x\n", {"E[sdk.dir]'sdk\\\n  .dir=x\n'2"}},
    {"ContinuedWithCrLfAndLoneCr",
     "a=\\\r\n  b\\\r  c\r\nd=1",
     {"E[a]'a=\\\r\n  b\\\r  c\r\n'3", "E[d]'d=1'"}},
    {"EmptyLineEndsAContinuation", "a=1\\\n\nb=2\n", {"E[a]'a=1\\\n\n'2", "E[b]'b=2\n'"}},
    {"BlankLineEndsAContinuation", "a=1\\\n \t\nb=2\n", {"E[a]'a=1\\\n \t\n'2", "E[b]'b=2\n'"}},
    {"ContinuationLineMayStartWithHash", "a=1\\\n#x\n", {"E[a]'a=1\\\n#x\n'2"}},
    {"CommentDoesNotContinue", "# c\\\nx=1\n", {"C'# c\\\n'", "E[x]'x=1\n'"}},
    {"ContinuedAtTheEndOfTheFile", "a=1\\", {"E[a]'a=1\\'~"}},
    {"ContinuedAtTheEndAfterItsLineEnd", "a=1\\\r\n", {"E[a]'a=1\\\r\n'~"}},
    // A line of one backslash continues into the next line with nothing of its own: a line
    // that starts an entry takes it in, while a blank line or a comment ends it as a blank
    // stretch. Only at the file's end does it make an entry, with the empty key, unless its
    // line end is CR LF.
    {"LoneBackslashLine", "\\\n# c\nx=1\n", {"B'\\\n'", "C'# c\n'", "E[x]'x=1\n'"}},
    {"LoneBackslashJoinsTheNextEntry", "\\\n  x=1\n", {"E[x]'\\\n  x=1\n'2"}},
    {"LoneBackslashesJoinTheLastEntry", " \\\r\n\t\\\rx\\", {"E[x]' \\\r\n\t\\\rx\\'3~"}},
    {"LoneBackslashesBeforeABlankLine",
     " \\\n\t\\\r\n\nx=1",
     {"B' \\\n\t\\\r\n'2", "B'\n'", "E[x]'x=1'"}},
    {"LoneBackslashBeforeBlanksAtTheEnd", "\\\n  ", {"B'\\\n'", "B'  '"}},
    {"LoneBackslashAtTheEnd", "x=1\n  \\", {"E[x]'x=1\n'", "E[]'  \\'~"}},
    {"LoneBackslashAtTheEndAfterLf", "\\\n", {"E[]'\\\n'~"}},
    {"LoneBackslashAtTheEndAfterCr", "\\\r", {"E[]'\\\r'~"}},
    {"LoneBackslashAtTheEndAfterCrLfIsNoEntry", "x=1\r\n\\\r\n", {"E[x]'x=1\r\n'", "B'\\\r\n'~"}},
    {"LoneBackslashesAtTheEnd", "\\\r\n\\\n", {"E[]'\\\r\n\\\n'2~"}},
    {"LineEndsLfCrAndCrLf",
     "a=1\nb=2\rc=3\r\n\rd",
     {"E[a]'a=1\n'", "E[b]'b=2\r'", "E[c]'c=3\r\n'", "B'\r'", "E[d]'d'"}},
    {"NoFinalLineEnd", "# only", {"C'# only'"}},
    {"BytesBeyondAscii", "k\xC3\xA9y=\xFF\xFE\n", {"E[k\xC3\xA9y]'k\xC3\xA9y=\xFF\xFE\n'"}},
};

INSTANTIATE_TEST_SUITE_P(Texts, SegmentTest, ::testing::ValuesIn(kSegmentCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct LineEndCase {
  const char* name;
  std::string text;
  std::string line_end;
  friend void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }
};

class LineEndTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEndTest, LfOnlyWhenEveryLineEndIsLf) {
  EXPECT_EQ(LineEndOf(GetParam().text), GetParam().line_end);
}

INSTANTIATE_TEST_SUITE_P(Texts, LineEndTest,
                         ::testing::Values(LineEndCase{"Empty", "", "\r\n"},
                                           LineEndCase{"NoLineEnd", "a=1", "\r\n"},
                                           LineEndCase{"AllLf", "a=1\nb=2\n", "\n"},
                                           LineEndCase{"AllCrLf", "a=1\r\nb=2\r\n", "\r\n"},
                                           LineEndCase{"OneCrLfAmongLf", "a\nb\r\nc\n", "\r\n"},
                                           LineEndCase{"LoneCr", "a\rb", "\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The merge's account of what it did: the keys' lines in file order, marked "=" unchanged, "~"
// replaced, "-" removed and "+" added, with the old text where there was one; and how many other
// lines it kept.
struct MergeCase {
  const char* name;
  friend void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }
  std::string old_text;
  std::vector<std::string> changes;
  std::size_t kept_lines;
};

std::vector<std::string> Changes(const MergedFile& merged) {
  std::vector<std::string> changes;
  for (const LineChange& change : merged.changes) {
    switch (change.kind) {
      case LineChange::Kind::kUnchanged:
        changes.push_back("=" + change.old_text);
        break;
      case LineChange::Kind::kReplaced:
        changes.push_back("~" + change.old_text + " -> " + change.new_text);
        break;
      case LineChange::Kind::kRemoved:
        changes.push_back("-" + change.old_text);
        break;
      case LineChange::Kind::kAdded:
        changes.push_back("+" + change.new_text);
        break;
    }
  }
  return changes;
}

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, AccountsForEveryLineOfTheKeys) {
  const MergedFile merged = MergeLines(GetParam().old_text, {{"a", "a=1"}, {"b", "b=2"}});
  EXPECT_EQ(Changes(merged), GetParam().changes);
  EXPECT_EQ(merged.kept_lines, GetParam().kept_lines);
}

const MergeCase kMergeCases[] = {
    {"NewFile", "", {"+a=1", "+b=2"}, 0},
    {"BothUnchanged", "a=1\nb=2\n", {"=a=1", "=b=2"}, 0},
    {"SameValueOtherFormIsReplaced", "a = 1\n", {"~a = 1 -> a=1", "+b=2"}, 0},
    {"ContinuedLineReplacedWhole", "x\na=\\\n  old\ny\n", {"~a=\\\n  old -> a=1", "+b=2"}, 2},
    {"LaterDuplicatesRemoved",
     "b=0\na=0\nb=9\na=8\na=7\n",
     {"~b=0 -> b=2", "~a=0 -> a=1", "-b=9", "-a=8", "-a=7"},
     0},
    {"OtherKeysCommentsAndBlanksKept", "# c\n\nc=3\\\n  more\na=0\n", {"~a=0 -> a=1", "+b=2"}, 4},
    {"MalformedKeyIsNotTheKey", "\\u00=a\n", {"+a=1", "+b=2"}, 1},
    {"RemovedLineBetweenALoneCrAndAnLf", "x\ra=0\ra=9\n\n", {"~a=0 -> a=1", "-a=9", "+b=2"}, 2},
    // A line of one backslash before a key's line is part of that logical line.
    {"LoneBackslashGoesWithItsLine",
     "\\\na=0\nb=0\n \\\na=9\n",
     {"~\\\na=0 -> a=1", "~b=0 -> b=2", "- \\\na=9"},
     0},
};

INSTANTIATE_TEST_SUITE_P(Files, MergeTest, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The fuzz target's corpus and the inputs it once failed on: merged, each reads back as Java
// reads it with the two new lines, keeps every other byte and holds still when merged again.
TEST(MergeFuzzInputsTest, InputsFoundByFuzzingMergeSoundly) {
  const test::FuzzInputs inputs = test::FuzzInputsOf("fuzz_properties_merge", "properties-corpus");
  ASSERT_FALSE(inputs.corpus.empty()) << "no fuzz corpus at " << ORVA_FUZZ_DIR;
  for (const std::filesystem::path& file : inputs.All()) {
    SCOPED_TRACE(file.string());
    EXPECT_EQ(fuzz::PropertiesMergeFault(test::ReadBytes(file)), "");
  }
  RecordProperty("kept_crash_inputs", static_cast<int>(inputs.kept.size()));
}

// A large file keeps every one of its lines.
TEST(MergeSizeTest, ManyLinesMergeWhole) {
  std::string old_text;
  for (int i = 0; i < 1'000'000; ++i) old_text += "k" + std::to_string(i) + "=v\n";
  old_text += "a=0\n";
  const MergedFile merged = MergeLines(old_text, {{"a", "a=1"}});
  EXPECT_EQ(merged.kept_lines, 1'000'000u);
  EXPECT_EQ(merged.content, old_text.substr(0, old_text.size() - 4) + "a=1\n");
}

}  // namespace
}  // namespace orva::properties
