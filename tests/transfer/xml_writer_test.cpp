// The saved form, byte for byte: small trees built in memory and the exact text each must give.
// Every expected text below is written out by hand, CR LF and indentation included.
#include "xml_writer.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "errors.h"
#include "other_user.h"
#include "test_support.h"
#include "test_tree.h"
#include "xml_reader.h"

namespace orva::xml {
namespace {

using namespace std::string_literals;

using test::Build;
using test::C;
using test::CD;
using test::DT;
using test::E;
using test::PI;
using test::T;

const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

struct SavedFormCase {
  const char* name;
  std::vector<test::Tree> top_level;
  std::string expected;  // after the declaration
  friend void PrintTo(const SavedFormCase& c, std::ostream* os) { *os << c.name; }
};

std::string CaseName(const ::testing::TestParamInfo<SavedFormCase>& info) {
  return info.param.name;
}

class SavedFormTest : public ::testing::TestWithParam<SavedFormCase> {};

TEST_P(SavedFormTest, GivesExactBytes) {
  const SavedFormCase& c = GetParam();
  EXPECT_EQ(SaveToString(Build(c.top_level)), kDeclaration + c.expected);
}

// Layout: indentation, the inside-text rule, short form, end-tag placement.
INSTANTIATE_TEST_SUITE_P(
    Layout, SavedFormTest,
    ::testing::Values(
        SavedFormCase{"ChildlessRootShortForm", {E("root")}, "\r\n<root/>\r\n"},
        SavedFormCase{"IndentTwoSpacesPerLevel",
                      {E("root", {E("a", {E("b", {E("c")})}), E("d")})},
                      "\r\n<root>\r\n  <a>\r\n    <b>\r\n      <c/>\r\n    </b>\r\n  </a>\r\n"
                      "  <d/>\r\n</root>\r\n"},
        SavedFormCase{"ShortFormAfterAttributesWithoutSpace",
                      {E("root", {{"a", "1"}, {"b", "2"}})},
                      "\r\n<root a=\"1\" b=\"2\"/>\r\n"},
        SavedFormCase{"AttributesKeepListOrder",
                      {E("root", {{"z", "1"}, {"a", "2"}, {"m", "3"}})},
                      "\r\n<root z=\"1\" a=\"2\" m=\"3\"/>\r\n"},
        SavedFormCase{"EmptyAttributeValue",
                      {E("root", {E("Item", {{"Value", ""}})})},
                      "\r\n<root>\r\n  <Item Value=\"\"/>\r\n</root>\r\n"},
        SavedFormCase{"TextOnlyChildStaysOnLine",
                      {E("root", {E("a", {T("hello")})})},
                      "\r\n<root>\r\n  <a>hello</a>\r\n</root>\r\n"},
        SavedFormCase{"EmptyTextChildIsNoShortForm",
                      {E("root", {E("a", {T("")})})},
                      "\r\n<root>\r\n  <a></a>\r\n</root>\r\n"},
        SavedFormCase{"MixedContentNoIndentAfterText",
                      {E("root", {T("one"), E("b"), T("two"), E("c")})},
                      "\r\n<root>one<b/>two<c/>\r\n</root>\r\n"},
        SavedFormCase{"ElementThenTextEndTagOnSameLine",
                      {E("root", {E("a"), T("tail")})},
                      "\r\n<root>\r\n  <a/>tail</root>\r\n"},
        SavedFormCase{"TextFirstThenElementLastEndTagIndented",
                      {E("root", {E("p", {T("a"), E("i", {T("b")})})})},
                      "\r\n<root>\r\n  <p>a<i>b</i>\r\n  </p>\r\n</root>\r\n"},
        SavedFormCase{"InsideTextOffAgainBelowElementChild",
                      {E("root", {T("x"), E("a", {E("b")}), E("c")})},
                      "\r\n<root>x<a>\r\n    <b/>\r\n  </a>\r\n  <c/>\r\n</root>\r\n"},
        SavedFormCase{"TextAfterElementChildOfTextElement",
                      {E("root", {E("a", {T("x"), E("b"), T("y")}), E("c")})},
                      "\r\n<root>\r\n  <a>x<b/>y</a>\r\n  <c/>\r\n</root>\r\n"}),
    CaseName);

// Attribute values: every entry of the escaping table.
INSTANTIATE_TEST_SUITE_P(
    AttributeEscaping, SavedFormTest,
    ::testing::Values(
        SavedFormCase{"Quote", {E("r", {{"v", "a\"b"}})}, "\r\n<r v=\"a&quot;b\"/>\r\n"},
        SavedFormCase{"Ampersand", {E("r", {{"v", "a&b"}})}, "\r\n<r v=\"a&amp;b\"/>\r\n"},
        SavedFormCase{
            "Apostrophe", {E("r", {{"v", "'arm'"}})}, "\r\n<r v=\"&apos;arm&apos;\"/>\r\n"},
        SavedFormCase{"LessThan", {E("r", {{"v", "a<b"}})}, "\r\n<r v=\"a&lt;b\"/>\r\n"},
        SavedFormCase{"GreaterThanUnchanged",
                      {E("r", {{"v", "TargetCPU <> 'arm'"}})},
                      "\r\n<r v=\"TargetCPU &lt;> &apos;arm&apos;\"/>\r\n"},
        SavedFormCase{"Tab", {E("r", {{"v", "a\tb"}})}, "\r\n<r v=\"a&#x9;b\"/>\r\n"},
        SavedFormCase{"LineFeed", {E("r", {{"v", "a\nb"}})}, "\r\n<r v=\"a&#xA;b\"/>\r\n"},
        SavedFormCase{
            "CarriageReturn", {E("r", {{"v", "a\r\nb"}})}, "\r\n<r v=\"a&#xD;&#xA;b\"/>\r\n"},
        SavedFormCase{"Byte1F", {E("r", {{"v", "\x1F"}})}, "\r\n<r v=\"&#x1F;\"/>\r\n"},
        SavedFormCase{"Byte01NoLeadingZero", {E("r", {{"v", "\x01"}})}, "\r\n<r v=\"&#x1;\"/>\r\n"},
        SavedFormCase{"Byte00", {E("r", {{"v", "a\0b"s}})}, "\r\n<r v=\"a&#x0;b\"/>\r\n"},
        SavedFormCase{"Byte10", {E("r", {{"v", "\x10"}})}, "\r\n<r v=\"&#x10;\"/>\r\n"},
        SavedFormCase{"SpaceAndDeleteUnchanged",
                      {E("r", {{"v", " a  \x7F "}})},
                      "\r\n<r v=\" a  \x7F \"/>\r\n"},
        SavedFormCase{"NonAsciiUnchanged",
                      {E("r", {{"v", "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xE4\xB8\xAD\xFF"}})},
                      "\r\n<r v=\"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 \xE4\xB8\xAD\xFF\"/>\r\n"}),
    CaseName);

// Text nodes: line breaks, references, the three named escapes.
INSTANTIATE_TEST_SUITE_P(
    TextEscaping, SavedFormTest,
    ::testing::Values(
        SavedFormCase{
            "AmpersandLessGreater", {E("r", {T("a&b<c>d")})}, "\r\n<r>a&amp;b&lt;c&gt;d</r>\r\n"},
        SavedFormCase{"QuotesUnchanged", {E("r", {T("\"it's\"")})}, "\r\n<r>\"it's\"</r>\r\n"},
        SavedFormCase{"LineFeedIsLineBreak", {E("r", {T("a\nb")})}, "\r\n<r>a\r\nb</r>\r\n"},
        SavedFormCase{
            "LoneCarriageReturnIsLineBreak", {E("r", {T("a\rb")})}, "\r\n<r>a\r\nb</r>\r\n"},
        SavedFormCase{
            "CrLfIsOneLineBreak", {E("r", {T("a\r\nb\r\n")})}, "\r\n<r>a\r\nb\r\n</r>\r\n"},
        SavedFormCase{
            "CrCrLfIsTwoLineBreaks", {E("r", {T("a\r\r\nb")})}, "\r\n<r>a\r\n\r\nb</r>\r\n"},
        SavedFormCase{"LfCrIsTwoLineBreaks", {E("r", {T("a\n\rb")})}, "\r\n<r>a\r\n\r\nb</r>\r\n"},
        SavedFormCase{"TabAsReference", {E("r", {T("a\tb")})}, "\r\n<r>a&#x9;b</r>\r\n"},
        SavedFormCase{"ControlBytesAsReferences",
                      {E("r", {T("\x01\x1F\0"s)})},
                      "\r\n<r>&#x1;&#x1F;&#x0;</r>\r\n"},
        SavedFormCase{"NonAsciiUnchanged",
                      {E("r", {T("\xE4\xB8\xAD\xC3\xA9")})},
                      "\r\n<r>\xE4\xB8\xAD\xC3\xA9</r>\r\n"}),
    CaseName);

// Comments, processing instructions, CDATA sections and the document type.
INSTANTIATE_TEST_SUITE_P(
    OtherNodes, SavedFormTest,
    ::testing::Values(
        SavedFormCase{"CommentBetweenElementsOnOwnLine",
                      {E("root", {E("a", {E("x"), C(" note "), E("y")})})},
                      "\r\n<root>\r\n  <a>\r\n    <x/>\r\n    <!-- note -->\r\n    <y/>\r\n"
                      "  </a>\r\n</root>\r\n"},
        SavedFormCase{"CommentAfterTextNotIndented",
                      {E("r", {T("t"), C("c")})},
                      "\r\n<r>t<!--c-->\r\n</r>\r\n"},
        SavedFormCase{"ProcessingInstructionAfterTextNotIndented",
                      {E("r", {T("t"), PI("p", "d")})},
                      "\r\n<r>t<?p d?>\r\n</r>\r\n"},
        SavedFormCase{"CDataAfterTextNotIndented",
                      {E("r", {T("t"), CD("c")})},
                      "\r\n<r>t<![CDATA[c]]></r>\r\n"},
        SavedFormCase{"CommentAfterCDataNotIndented",
                      {E("r", {CD("c"), C("m")})},
                      "\r\n<r><![CDATA[c]]><!--m-->\r\n</r>\r\n"},
        SavedFormCase{"CommentLineBreaksAndBytesKept",
                      {E("r", {C("a\nb\r\nc\rd & <e> \t")})},
                      "\r\n<r>\r\n  <!--a\r\nb\r\nc\r\nd & <e> \t-->\r\n</r>\r\n"},
        SavedFormCase{"TopLevelCommentsAroundRoot",
                      {C("before"), E("r"), C("after")},
                      "\r\n<!--before-->\r\n<r/>\r\n<!--after-->\r\n"},
        SavedFormCase{"ProcessingInstructionWithData",
                      {E("r", {PI("target", "some data")})},
                      "\r\n<r>\r\n  <?target some data?>\r\n</r>\r\n"},
        SavedFormCase{
            "ProcessingInstructionWithoutData", {PI("pi"), E("r")}, "\r\n<?pi?>\r\n<r/>\r\n"},
        SavedFormCase{"ProcessingInstructionLineBreaks",
                      {E("r", {PI("t", "a\nb\rc\r\nd")})},
                      "\r\n<r>\r\n  <?t a\r\nb\r\nc\r\nd?>\r\n</r>\r\n"},
        SavedFormCase{"CDataFirstChildInsideText",
                      {E("r", {CD("x<&y"), E("b")})},
                      "\r\n<r><![CDATA[x<&y]]><b/>\r\n</r>\r\n"},
        SavedFormCase{"CDataAfterElementIndented",
                      {E("r", {E("a"), CD("x")})},
                      "\r\n<r>\r\n  <a/>\r\n  <![CDATA[x]]></r>\r\n"},
        SavedFormCase{"CDataTerminatorSplit",
                      {E("r", {CD("a]]>b]]>")})},
                      "\r\n<r><![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>]]></r>\r\n"},
        SavedFormCase{"CDataBytesOtherwiseUnchanged",
                      {E("r", {CD("]] > ]]\n\t")})},
                      "\r\n<r><![CDATA[]] > ]]\n\t]]></r>\r\n"},
        SavedFormCase{"DocumentTypeOnOwnLine",
                      {DT("root", "root SYSTEM \"root.dtd\""), E("root")},
                      "\r\n<!DOCTYPE root SYSTEM \"root.dtd\">\r\n<root/>\r\n"},
        SavedFormCase{"DocumentTypeSubsetLineBreaks",
                      {DT("r", "r [\n<!ENTITY e \"v\">\n]"), E("r")},
                      "\r\n<!DOCTYPE r [\r\n<!ENTITY e \"v\">\r\n]>\r\n<r/>\r\n"}),
    CaseName);

TEST(SavedFormDeclarationTest, KeepsVersionOneOne) {
  EXPECT_EQ(SaveToString(Build({E("r")}, "1.1")),
            "<?xml version=\"1.1\" encoding=\"UTF-8\"?>\r\n<r/>\r\n");
}

TEST(SavedFormDeclarationTest, NoVersionSavesOneZero) {
  EXPECT_EQ(SaveToString(Build({E("r")}, std::nullopt)),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r/>\r\n");
}

// Every level of a 40-deep chain is indented two spaces more than its parent, start and end
// tags alike: the common depths and the deeper ones are written by different means. The same
// with either line break.
TEST(SavedFormIndentTest, EveryDepthIndentsTwoSpacesMore) {
  constexpr int kDepth = 40;
  for (const auto& [line_break, bytes] :
       {std::pair{LineBreak::kCrLf, "\r\n"s}, std::pair{LineBreak::kLf, "\n"s}}) {
    SCOPED_TRACE(bytes.size() == 2 ? "CR LF" : "LF");
    DocumentBuilder builder;
    builder.SetSavedLineBreak(line_break);
    const TextRef name = builder.Store("e");
    for (int i = 0; i < kDepth; ++i) builder.OpenElement(name);
    std::string expected = kDeclaration;
    for (int i = 0; i < kDepth - 1; ++i) expected += bytes + std::string(2 * i, ' ') + "<e>";
    expected += bytes + std::string(2 * (kDepth - 1), ' ') + "<e/>";
    for (int i = kDepth - 2; i >= 0; --i) expected += bytes + std::string(2 * i, ' ') + "</e>";
    EXPECT_EQ(SaveToString(builder.Finish()), expected + bytes);
  }
}

// The size limit counts the line break the document is saved with: an LF document as large as
// the limit is saved, one byte more is refused.
TEST(SavedFormIndentTest, SizeLimitCountsLfLineBreaks) {
  constexpr int kDepth = 1000;
  DocumentBuilder builder;
  builder.SetSavedLineBreak(LineBreak::kLf);
  const TextRef name = builder.Store("e");
  for (int i = 0; i < kDepth; ++i) builder.OpenElement(name);
  const Document document = builder.Finish();
  const std::size_t size = SaveToString(document).size();
  // Each level's start and end tag on a line of its own, LF and indent before each, and the
  // final LF.
  std::size_t expected_size = kDeclaration.size() + 1;
  for (std::size_t depth = 0; depth < kDepth; ++depth) expected_size += 2 * (1 + 2 * depth) + 7;
  expected_size -= 1 + 2 * (kDepth - 1) + 3;  // the innermost is one "<e/>", not "<e>" and "</e>"
  ASSERT_EQ(size, expected_size);

  test::TempDir dir;
  const std::string file = dir.File("deep.lpi");
  test::WriteBytes(file, "old");
  EXPECT_THROW(Save(document, file, size - 1), FileCreateError);
  EXPECT_EQ(test::ReadBytes(file), "old");
  Save(document, file, size);
  EXPECT_EQ(test::ReadBytes(file), SaveToString(document));
}

TEST(SavedFormDeclarationTest, EmptyDocumentIsDeclarationAndLineBreak) {
  EXPECT_EQ(SaveToString(Document()), kDeclaration + "\r\n");
}

TEST(SavedFormValueTest, ChangedValueKeepsItsPlace) {
  Document document = Build({E("r", {{"a", "1"}, {"b", "2"}, {"c", "3"}})});
  document.Root().AttributeAt(1).SetValue("new <'value'>");
  EXPECT_EQ(SaveToString(document),
            kDeclaration + "\r\n<r a=\"1\" b=\"new &lt;&apos;value&apos;>\" c=\"3\"/>\r\n");
}

// Long plain runs are passed over several bytes at a time: every byte must be written the same
// wherever it stands in a long value or text. The escape of each byte alone (checked case by
// case above) is the expectation at every place of a 40-byte run, and so is a CR LF pair
// straddling any place.
TEST(SavedFormEscapeTest, EveryByteEscapesAlikeAtEveryPlaceOfALongRun) {
  const std::string plain = "Value-of-a-long-path/with/no-escapes-01234567";
  auto saved_value = [](const std::string& value) {
    return SaveToString(Build({E("r", {{"v", value}}, {E("t", {T(value)})})}));
  };
  for (int code = 0; code < 256; ++code) {
    std::string bytes(1, static_cast<char>(code));
    if (code == '\r') bytes = "\r\n";
    const std::string alone = saved_value(bytes);
    // The saved form of the byte alone, split where the byte's escapes stand.
    const std::size_t attribute_at = alone.find("v=\"") + 3;
    const std::size_t attribute_end = alone.find("\">\r\n", attribute_at);
    const std::size_t text_at = alone.find("<t>") + 3;
    const std::size_t text_end = alone.find("</t>", text_at);
    const std::string attribute_escape = alone.substr(attribute_at, attribute_end - attribute_at);
    const std::string text_escape = alone.substr(text_at, text_end - text_at);
    for (std::size_t place = 0; place <= 40; ++place) {
      SCOPED_TRACE(testing::Message() << "byte " << code << " at " << place);
      const std::string head = plain.substr(0, place);
      const std::string tail = plain.substr(place, 40 - place);
      const std::string saved = saved_value(head + bytes + tail);
      const std::string expected = alone.substr(0, attribute_at) + head + attribute_escape + tail +
                                   alone.substr(attribute_end, text_at - attribute_end) + head +
                                   text_escape + tail + alone.substr(text_end);
      ASSERT_EQ(saved, expected);
    }
  }
}

// A word that holds a byte to escape marks it and may mark the bytes after it too (a byte one
// above an escaped one, or a space after a control character): two bytes at every two places of
// a run, an escaped one and one that may be either, are each written as they are alone.
TEST(SavedFormEscapeTest, TwoBytesEscapeAsAloneAtEveryTwoPlacesOfARun) {
  const std::string plain = "abcdefghijklmnopqrstuvwx";
  auto saved_value = [](const std::string& value) {
    return SaveToString(Build({E("r", {{"v", value}}, {E("t", {T(value)})})}));
  };
  // The escapes of a byte alone in a value and in a text.
  auto escapes = [&](char byte) {
    const std::string alone = saved_value(std::string(1, byte));
    const std::size_t attribute_at = alone.find("v=\"") + 3;
    const std::size_t text_at = alone.find("<t>") + 3;
    return std::make_pair(alone.substr(attribute_at, alone.find("\">\r\n") - attribute_at),
                          alone.substr(text_at, alone.find("</t>") - text_at));
  };
  const std::string frame = saved_value("@");
  const std::size_t attribute_at = frame.find('@');
  const std::size_t text_at = frame.find('@', attribute_at + 1);
  const std::string firsts = "\"&'<>\x1F\t\n";
  const std::string seconds = "#'(=?\x20\x1F\"";
  for (char first : firsts) {
    for (char second : seconds) {
      const auto [first_in_value, first_in_text] = escapes(first);
      const auto [second_in_value, second_in_text] = escapes(second);
      for (std::size_t place = 0; place < 16; ++place) {
        for (std::size_t gap = 0; gap < 10; ++gap) {
          SCOPED_TRACE(testing::Message() << "bytes " << int(first) << ", " << int(second) << " at "
                                          << place << " and " << place + 1 + gap);
          const std::string head = plain.substr(0, place);
          const std::string middle = plain.substr(place, gap);
          const std::string tail = plain.substr(place + gap);
          auto run = [&](const std::string& a, const std::string& b) {
            return head + a + middle + b + tail;
          };
          const std::string expected =
              frame.substr(0, attribute_at) + run(first_in_value, second_in_value) +
              frame.substr(attribute_at + 1, text_at - attribute_at - 1) +
              run(first_in_text, second_in_text) + frame.substr(text_at + 1);
          ASSERT_EQ(saved_value(run(std::string(1, first), std::string(1, second))), expected);
        }
      }
    }
  }
}

// A start tag is written in one piece when its longest form (every value byte escaped to six)
// fits in the writer's 64 KiB buffer, else part by part: tags on either side of that size, and
// many small ones crossing the buffer's end at every place, all give the same bytes.
struct LongTagCase {
  const char* name;
  std::size_t value_length;  // of '"', escaped to the longest escape, "&quot;"
  std::size_t count;         // of such <e v="..."/> children
  friend void PrintTo(const LongTagCase& c, std::ostream* os) { *os << c.name; }
};

class SavedFormLongTagTest : public ::testing::TestWithParam<LongTagCase> {};

TEST_P(SavedFormLongTagTest, GivesExactBytes) {
  const LongTagCase& c = GetParam();
  std::vector<test::Tree> children(c.count, E("e", {{"v", std::string(c.value_length, '"')}}));
  std::string escaped;
  for (std::size_t i = 0; i < c.value_length; ++i) escaped += "&quot;";
  std::string expected = kDeclaration + "\r\n<r>";
  for (std::size_t i = 0; i < c.count; ++i) expected += "\r\n  <e v=\"" + escaped + "\"/>";
  expected += "\r\n</r>\r\n";
  EXPECT_EQ(SaveToString(Build({E("r", children)})), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SavedFormLongTagTest,
    ::testing::Values(LongTagCase{"ManySmallTags", 7, 20000},
                      // Longest forms of 13 + 6 * 10,920 = 65,533 and 65,539 bytes.
                      LongTagCase{"TagsJustInOnePiece", 10920, 7},
                      LongTagCase{"TagsJustTooLongForOne", 10921, 7},
                      LongTagCase{"TagsLongerThanTheBuffer", 20000, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// A tree a million levels deep saves without running out of stack. Text around every level
// keeps the saved form linear in size (no indents), so the expected bytes can be spelled out.
TEST(SavedFormDepthTest, MillionDeepTreeSaves) {
  constexpr int kDepth = 1'000'000;
  // Built step by step: the shared tree helper recurses once per level.
  DocumentBuilder builder;
  TextRef name = builder.Store("e");
  TextRef before = builder.Store("x");
  TextRef after = builder.Store("y");
  for (int i = 0; i < kDepth; ++i) {
    builder.OpenElement(name);
    builder.AddText(before);
  }
  for (int i = 0; i < kDepth; ++i) {
    builder.AddText(after);
    builder.CloseElement();
  }
  Document document = builder.Finish();

  std::string expected = kDeclaration + "\r\n";
  for (int i = 0; i < kDepth; ++i) expected += "<e>x";
  for (int i = 0; i < kDepth; ++i) expected += "y</e>";
  expected += "\r\n";
  std::string saved = SaveToString(document);
  ASSERT_EQ(saved.size(), expected.size());
  EXPECT_TRUE(saved == expected);
}

// Indented, a deep tree without text grows with the square of its depth: 100000 levels would
// be about 20 GB. Saving refuses it up front instead of exhausting memory, and the file stays.
TEST(SavedFormDepthTest, SavedFormTooLargeIsRefusedAndFileKept) {
  constexpr int kDepth = 100'000;
  // Built step by step, as above.
  DocumentBuilder builder;
  TextRef name = builder.Store("e");
  for (int i = 0; i < kDepth; ++i) builder.OpenElement(name);
  Document document = builder.Finish();

  EXPECT_THROW(SaveToString(document), std::length_error);
  test::TempDir dir;
  const std::string file = dir.File("deep.lpi");
  test::WriteBytes(file, "old");
  try {
    Save(document, file);
    FAIL() << "saving succeeded";
  } catch (const FileCreateError& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to create file \"" + file + "\": File too large");
  }
  EXPECT_EQ(test::ReadBytes(file), "old");
}

// Loading and saving together: what the file holds and the exact text it is saved as.
struct LoadSaveCase {
  const char* name;
  std::string file;
  std::string saved;  // after the declaration, unless the case sets the version
  friend void PrintTo(const LoadSaveCase& c, std::ostream* os) { *os << c.name; }
};

class LoadThenSaveTest : public ::testing::TestWithParam<LoadSaveCase> {};

TEST_P(LoadThenSaveTest, GivesExactBytes) {
  const LoadSaveCase& c = GetParam();
  const std::string saved = SaveToString(Parse(c.file, "case.lpi"));
  if (c.saved.rfind("<?xml", 0) == 0) {
    EXPECT_EQ(saved, c.saved);
  } else {
    EXPECT_EQ(saved, kDeclaration + c.saved);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, LoadThenSaveTest,
    ::testing::Values(
        LoadSaveCase{"LineFeedReferenceInValueSavedAsReference", "<r v=\"a&#10;b\" w=\"a&#xA;b\"/>",
                     "\r\n<r v=\"a&#xA;b\" w=\"a&#xA;b\"/>\r\n"},
        LoadSaveCase{"LiteralLineBreakAndTabInValueSavedAsSpace",
                     "<r v=\"a\nb\" w=\"c\r\nd\" t=\"e\tf\"/>",
                     "\r\n<r v=\"a b\" w=\"c d\" t=\"e f\"/>\r\n"},
        LoadSaveCase{"TabReferenceInValueSavedAsReference", "<r v=\"&#9;\"/>",
                     "\r\n<r v=\"&#x9;\"/>\r\n"},
        // A file whose line ends are all LF keeps them; one CR anywhere gives the IDE's CR LF.
        LoadSaveCase{"LfAndFourSpacesBecomeLfAndTwo",
                     "<?xml version=\"1.0\"?>\n<CONFIG>\n    <ProjectOptions>\n"
                     "        <Version Value=\"12\" Other=\"x\"/>\n    </ProjectOptions>\n"
                     "</CONFIG>\n",
                     "\n<CONFIG>\n  <ProjectOptions>\n    <Version Value=\"12\" Other=\"x\"/>\n"
                     "  </ProjectOptions>\n</CONFIG>\n"},
        LoadSaveCase{
            "CrLfAndFourSpacesBecomeCrLfAndTwo",
            "<?xml version=\"1.0\"?>\r\n<CONFIG>\r\n    <ProjectOptions>\r\n"
            "        <Version Value=\"12\" Other=\"x\"/>\r\n    </ProjectOptions>\r\n"
            "</CONFIG>\r\n",
            "\r\n<CONFIG>\r\n  <ProjectOptions>\r\n    <Version Value=\"12\" Other=\"x\"/>\r\n"
            "  </ProjectOptions>\r\n</CONFIG>\r\n"},
        LoadSaveCase{"OneCrLfAmongLfGivesCrLf", "<r>\n  <a/>\r\n  <b/>\n</r>\n",
                     "\r\n<r>\r\n  <a/>\r\n  <b/>\r\n</r>\r\n"},
        LoadSaveCase{"LoneCrGivesCrLf", "<r>\r<a/>\r</r>", "\r\n<r>\r\n  <a/>\r\n</r>\r\n"},
        LoadSaveCase{"ByteOrderMarkKeepsLf", "\xEF\xBB\xBF<r>\n<a/>\n</r>\n",
                     "\n<r>\n  <a/>\n</r>\n"},
        LoadSaveCase{"Latin1KeepsLf",
                     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r v=\"\xE9\"/>\n",
                     "\n<r v=\"\xC3\xA9\"/>\n"},
        LoadSaveCase{"LfFileKeepsLfInTextCommentsAndDocumentType",
                     "<!DOCTYPE r [\n<!ENTITY e 'x'>\n]>\n<r>\n  <!-- one\ntwo -->\n"
                     "  <?pi a\nb?>\n  <t>one\ntwo&#13;three&#xD;&#xA;four</t>\n</r>\n",
                     "\n<!DOCTYPE r [\n<!ENTITY e 'x'>\n]>\n<r>\n  <!-- one\ntwo -->\n"
                     "  <?pi a\nb?>\n  <t>one\ntwo\nthree\nfour</t>\n</r>\n"},
        // A CR in a value stays a reference, so the file still holds no CR.
        LoadSaveCase{"CarriageReturnReferenceInValueOfLfFile", "<r v=\"a&#13;b\"/>\n",
                     "\n<r v=\"a&#xD;b\"/>\n"},
        LoadSaveCase{"CommentBetweenChildrenOnOwnLine",
                     "<r>\n    <a/>\n    <!-- note -->\n    <b/>\n</r>",
                     "\n<r>\n  <a/>\n  <!-- note -->\n  <b/>\n</r>\n"},
        LoadSaveCase{"EmptyAndWhitespaceOnlyElementsShortForm", "<r><a></a><b>  \n\t \r\n</b></r>",
                     "\r\n<r>\r\n  <a/>\r\n  <b/>\r\n</r>\r\n"},
        LoadSaveCase{"ApostropheEscapedGreaterKeptInValue",
                     "<r v='it&apos;s > 1' w=\"TargetCPU &lt;> 'arm'\"/>",
                     "\r\n<r v=\"it&apos;s > 1\" w=\"TargetCPU &lt;> &apos;arm&apos;\"/>\r\n"},
        LoadSaveCase{"EmptyValue", "<r v=''/>", "\r\n<r v=\"\"/>\r\n"},
        LoadSaveCase{"EncodingAndStandaloneNotKept",
                     "<?xml version=\"1.1\" encoding=\"utf-8\" standalone=\"yes\"?><r/>",
                     "<?xml version=\"1.1\" encoding=\"UTF-8\"?>\r\n<r/>\r\n"},
        LoadSaveCase{"NoDeclarationSavedAsOneZero", "<r/>", "\r\n<r/>\r\n"},
        LoadSaveCase{"TextReferencesResolvedAndEscapedAgain",
                     "<r>a &lt; b &amp;&#32;c&gt; &quot;d&apos;</r>",
                     "\r\n<r>a &lt; b &amp; c&gt; \"d'</r>\r\n"},
        LoadSaveCase{"CarriageReturnReferenceInTextIsLineBreak", "<r>a&#13;b&#xD;&#xA;c</r>",
                     "\r\n<r>a\r\nb\r\nc</r>\r\n"},
        LoadSaveCase{"LineBreaksInTextAreCrLf", "<r>a\r\nb\nc\rd</r>",
                     "\r\n<r>a\r\nb\r\nc\r\nd</r>\r\n"},
        LoadSaveCase{"CDataKeptWhole", "<r>\n  <![CDATA[<x> & ]]>\n</r>",
                     "\n<r><![CDATA[<x> & ]]></r>\n"},
        LoadSaveCase{"NonAsciiKept", "<r v=\"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\">\xE4\xB8\xAD</r>",
                     "\r\n<r v=\"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\">\xE4\xB8\xAD</r>\r\n"},
        // Start tags a byte away from the saved form, which must not be copied as they stand.
        LoadSaveCase{"ApostropheInDoubleQuotedValue", "<r v=\"it's\"/>",
                     "\r\n<r v=\"it&apos;s\"/>\r\n"},
        LoadSaveCase{"SpacingOtherThanOneSpace",
                     "<r\tv=\"1\"  w=\"2\"\r\n x=\"3\" y = \"4\" z=\n\"5\" ></r>",
                     "\r\n<r v=\"1\" w=\"2\" x=\"3\" y=\"4\" z=\"5\"/>\r\n"},
        LoadSaveCase{"SpaceBeforeShortFormEnd", "<r v=\"1\" />", "\r\n<r v=\"1\"/>\r\n"},
        LoadSaveCase{"LastValueShorterOnceDecoded", "<r a=\"x\" v=\"&#65;&amp;\r\nB\"/>",
                     "\r\n<r a=\"x\" v=\"A&amp; B\"/>\r\n"},
        LoadSaveCase{"TabInLastValue", "<r v=\"a\tb\"/>", "\r\n<r v=\"a b\"/>\r\n"},
        // Elements a byte away from the saved form, which must not be copied whole.
        LoadSaveCase{"ElementsInTheSavedForm", "<r>\r\n  <a v=\"1\">\r\n    <b/>\r\n  </a>\r\n</r>",
                     "\r\n<r>\r\n  <a v=\"1\">\r\n    <b/>\r\n  </a>\r\n</r>\r\n"},
        LoadSaveCase{"ChildIndentedByThree", "<r>\r\n   <a/>\r\n</r>",
                     "\r\n<r>\r\n  <a/>\r\n</r>\r\n"},
        LoadSaveCase{"ChildIndentedByTab", "<r>\r\n\t<a/>\r\n</r>",
                     "\r\n<r>\r\n  <a/>\r\n</r>\r\n"},
        LoadSaveCase{"ChildOnTheSameLine", "<r><a/>\r\n</r>", "\r\n<r>\r\n  <a/>\r\n</r>\r\n"},
        LoadSaveCase{"ChildAfterTwoLineBreaks", "<r>\r\n\r\n  <a/>\r\n</r>",
                     "\r\n<r>\r\n  <a/>\r\n</r>\r\n"},
        LoadSaveCase{"EndTagIndented", "<r>\r\n  <a/>\r\n  </r>", "\r\n<r>\r\n  <a/>\r\n</r>\r\n"},
        LoadSaveCase{"EndTagAfterLf", "<r>\r\n  <a/>\n</r>", "\r\n<r>\r\n  <a/>\r\n</r>\r\n"},
        LoadSaveCase{"SpaceInEndTag", "<r>\r\n  <a/>\r\n</r >", "\r\n<r>\r\n  <a/>\r\n</r>\r\n"},
        LoadSaveCase{"EmptyChildWithEndTag", "<r>\r\n  <a></a>\r\n</r>",
                     "\r\n<r>\r\n  <a/>\r\n</r>\r\n"},
        LoadSaveCase{"TextAndCommentChildren",
                     "<r>\r\n  <a>t&amp;</a>\r\n  <!--c-->\r\n  <b>\r\n    <c/>\r\n  </b>\r\n</r>",
                     "\r\n<r>\r\n  <a>t&amp;</a>\r\n  <!--c-->\r\n  <b>\r\n    <c/>\r\n  </b>\r\n"
                     "</r>\r\n"},
        LoadSaveCase{"SavedStartTagsWithAndWithoutChildren", "<r v=\"a>b\"><e x=\"1\"></e><f/></r>",
                     "\r\n<r v=\"a>b\">\r\n  <e x=\"1\"/>\r\n  <f/>\r\n</r>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A value changed after loading is written, wherever it stands in a start tag the file held in
// its saved form; the other tags are as they were.
TEST(SavedFormValueTest, ValueChangedAfterLoadingIsWrittenAtEveryPlace) {
  const std::string file = "<r a=\"1\" b=\"2\" c=\"3\">\r\n  <e v=\"k\"/>\r\n</r>";
  for (std::size_t changed = 0; changed < 3; ++changed) {
    SCOPED_TRACE(changed);
    Document document = Parse(file, "r.lpi");
    document.Root().AttributeAt(changed).SetValue("new \"&\"");
    std::string values[] = {"1", "2", "3"};
    values[changed] = "new &quot;&amp;&quot;";
    EXPECT_EQ(SaveToString(document), kDeclaration + "\r\n<r a=\"" + values[0] + "\" b=\"" +
                                          values[1] + "\" c=\"" + values[2] +
                                          "\">\r\n  <e v=\"k\"/>\r\n</r>\r\n");
  }
}

// A value changed deep inside elements the file holds in the saved form is written, and so is
// everything around it.
TEST(SavedFormValueTest, ValueChangedInsideASavedElementIsWritten) {
  const std::string body =
      "\r\n<r>\r\n  <a>\r\n    <b v=\"1\"/>\r\n    <c v=\"2\"/>\r\n  </a>\r\n</r>\r\n";
  Document document = Parse(kDeclaration + body, "r.lpi");
  ASSERT_EQ(SaveToString(document), kDeclaration + body);
  document.Root().Child(0).Child(1).AttributeAt(0).SetValue("3");
  EXPECT_EQ(SaveToString(document),
            kDeclaration +
                "\r\n<r>\r\n  <a>\r\n    <b v=\"1\"/>\r\n    <c v=\"3\"/>\r\n  </a>\r\n</r>\r\n");
}

// A file in the saved form saves to its own bytes where its tags are copied whole and where they
// are not: deeper than the writer's ready indentation, and an attribute whose name is too long
// for the short record.
TEST(SavedFormIndentTest, SavedFormFileDeeperThanReadyIndentSavesToItself) {
  const std::string long_name(1100, 'n');
  std::string file = kDeclaration;
  constexpr int kDepth = 40;
  for (int i = 0; i < kDepth; ++i) {
    file += "\r\n" + std::string(2 * i, ' ') + "<e" + std::to_string(i) + " v=\"" +
            std::to_string(i) + "\">";
  }
  file += "\r\n" + std::string(2 * kDepth, ' ') + "<f " + long_name + "=\"x\" g=\"y\"/>";
  for (int i = kDepth - 1; i >= 0; --i) {
    file += "\r\n" + std::string(2 * i, ' ') + "</e" + std::to_string(i) + ">";
  }
  file += "\r\n";
  EXPECT_EQ(SaveToString(Parse(file, "deep.lpi")), file);
}

// A document whose texts fill many buffers is written to its file on a second thread: the file
// gets exactly the saved form, a text larger than a buffer included. A saved form over the size
// limit, which only the writing finds (its escapes), leaves the file and its folder as they were.
TEST(SaveTest, LargeDocumentWritesItsSavedFormOrNothing) {
  std::vector<test::Tree> items;
  for (int i = 0; i < 3000; ++i) {
    items.push_back(E("Item" + std::to_string(i),
                      {{"Value", std::string(900, 'v') + "&\"<" + std::to_string(i)}}));
  }
  items.push_back(E("Notes", {T(std::string(700 << 10, 't') + "&end")}));
  const Document document = Build({E("CONFIG", items)});
  const std::string saved = SaveToString(document);
  ASSERT_GT(saved.size(), std::size_t{3} << 20);

  test::TempDir dir;
  const std::string file = dir.File("large.lpi");
  test::WriteBytes(file, "old");
  Save(document, file);
  EXPECT_TRUE(test::ReadBytes(file) == saved);

  test::WriteBytes(file, "old");
  try {
    Save(document, file, saved.size() - 1);
    FAIL() << "saving succeeded";
  } catch (const FileCreateError& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to create file \"" + file + "\": File too large");
  }
  EXPECT_EQ(test::ReadBytes(file), "old");
  EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"large.lpi"});
}

#ifndef _WIN32
// Where no second thread may be started (a user at their limit of processes), a large document
// is written by the walk itself, to the same bytes.
TEST(SaveTest, LargeDocumentSavesWithoutASecondThread) {
  if (!test::RunningAsRoot()) GTEST_SKIP() << "needs root to become a user at their limit";
  std::vector<test::Tree> items;
  for (int i = 0; i < 3000; ++i) items.push_back(E("Item", {{"Value", std::string(900, 'v')}}));
  const Document document = Build({E("CONFIG", items)});
  const std::string saved = SaveToString(document);
  test::TempDir dir;
  const std::string file = dir.File("large.lpi");
  test::WriteBytes(file, "old");
  ASSERT_EQ(::chown(dir.path().c_str(), test::kVictim, test::kVictim), 0);
  ASSERT_EQ(::chown(file.c_str(), test::kVictim, test::kVictim), 0);
  const int result = test::RunAs(test::kVictim, [&] {
    const rlimit none{0, 0};
    if (::setrlimit(RLIMIT_NPROC, &none) != 0) return 2;
    try {
      Save(document, file);
    } catch (const std::exception&) {
      return 3;
    }
    return test::ReadBytes(file) == saved ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
}
#endif

TEST(SaveTest, WritesSavedFormToFile) {
  test::TempDir dir;
  const std::string file = dir.File("project.lpi");
  test::WriteBytes(file, "an older and longer content than the new one, to be replaced whole");
  Save(Build({E("CONFIG", {E("ProjectOptions", {{"Version", "11"}})})}), file);
  EXPECT_EQ(test::ReadBytes(file),
            kDeclaration + "\r\n<CONFIG>\r\n  <ProjectOptions Version=\"11\"/>\r\n</CONFIG>\r\n");
}

}  // namespace
}  // namespace orva::xml
