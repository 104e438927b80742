// Loading project files: the tree a file gives, the exact message of every load error, the
// encodings, and input meant to make a reader crash, hang or read other files.
#include "xml_reader.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "configuration_transfer.h"
#include "errors.h"
#include "fuzz_inputs.h"
#include "load_save_check.h"
#include "other_user.h"
#include "platform/folder.h"
#include "platform/path_rules.h"
#include "test_support.h"

namespace orva::xml {
namespace {

using namespace std::string_literals;

// A compact picture of a subtree, written by hand in the expectations below:
//   element       name{attr="value" ...}(children ...)   ({...} and (...) only when present)
//   text          "text"         CDATA     [[text]]
//   comment       <!--text-->     PI        <?target|data?>
//   doctype       <!DOCTYPE name|text>
std::string Picture(Node node) {
  switch (node.Kind()) {
    case NodeKind::kText:
      return "\"" + std::string(node.Text()) + "\"";
    case NodeKind::kCData:
      return "[[" + std::string(node.Text()) + "]]";
    case NodeKind::kComment:
      return "<!--" + std::string(node.Text()) + "-->";
    case NodeKind::kProcessingInstruction:
      return "<?" + std::string(node.NodeName()) + "|" + std::string(node.Text()) + "?>";
    case NodeKind::kDocumentType:
      return "<!DOCTYPE " + std::string(node.NodeName()) + "|" + std::string(node.Text()) + ">";
    case NodeKind::kDocument:
    case NodeKind::kElement:
      break;
  }
  std::string picture = node.Kind() == NodeKind::kElement ? std::string(node.NodeName()) : "";
  if (node.AttributeCount() > 0) {
    picture += "{";
    for (std::size_t i = 0; i < node.AttributeCount(); ++i) {
      Attribute attribute = node.AttributeAt(i);
      if (i > 0) picture += " ";
      picture += std::string(attribute.Name()) + "=\"" + std::string(attribute.Value()) + "\"";
    }
    picture += "}";
  }
  std::string children;
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    if (i > 0) children += " ";
    children += Picture(node.Child(i));
  }
  if (node.Kind() == NodeKind::kDocument) return children;
  if (!children.empty()) picture += "(" + children + ")";
  return picture;
}

std::string PictureOf(const std::string& xml) { return Picture(Parse(xml, "case.lpi").AsNode()); }

// The message a load error of "case.lpi" carries.
std::string LoadErrorText(int line, int pos, const std::string& reason) {
  return "In '" + path_rules::native::FileUri("case.lpi") + "' (line " + std::to_string(line) +
         " pos " + std::to_string(pos) + "): " + reason;
}

// The message Parse throws, or "loaded" when it throws nothing.
std::string ParseOutcome(const std::string& xml) {
  try {
    Parse(xml, "case.lpi");
  } catch (const XmlReadError& error) {
    return error.what();
  }
  return "loaded";
}

// ---- accepted files and their trees

struct TreeCase {
  const char* name;
  std::string xml;
  std::string picture;
};

void PrintTo(const TreeCase& c, std::ostream* out) { *out << c.name; }

class AcceptedTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(AcceptedTree, GivesTheTree) { EXPECT_EQ(PictureOf(GetParam().xml), GetParam().picture); }

const TreeCase kTreeCases[] = {
    {"IndentedChildrenOnly", "<a>\n    <b/>\n    <c></c>\n\t<d>  \n  </d>\n</a>", "a(b c d)"},
    {"WhitespaceAtDocumentLevelDropped", "\n \t\n<a/>\n\n", "a"},
    {"TextKeptWholeWithItsWhitespace", "<a>  x  y \n </a>", "a(\"  x  y \n \")"},
    {"TextAroundChild", "<a> x <b/>\n y\n</a>", "a(\" x \" b \"\n y\n\")"},
    {"NodesOutsideRoot", "<!--c1--><?pi data?>\n<a/>\n<!--c2-->",
     "<!--c1--> <?pi|data?> a <!--c2-->"},
    {"CrLfAndLoneCrInText", "<a>x\r\ny\rz\r\n\r</a>", "a(\"x\ny\nz\n\n\")"},
    {"CrLfAndLoneCrInComment", "<a><!--1\r\n2\r3--></a>", "a(<!--1\n2\n3-->)"},
    {"LineBreaksAndTabsInAttributeBecomeSpaces", "<a v='x\r\ny\rz\n\tw'/>", "a{v=\"x y z  w\"}"},
    // Line ends are read in the parser's one pass: wherever a text is stored, and around markup.
    {"CrLfInLeadingWhitespaceOfText", "<a>\r\n  \r x</a>", "a(\"\n  \n x\")"},
    {"CrLfAndLoneCrInCData", "<a><![CDATA[1\r\n2\r3\r]]></a>", "a([[1\n2\n3\n]])"},
    {"CrLfAndLoneCrInProcessingInstruction", "<a><?p 1\r\n2\r?></a>", "a(<?p|1\n2\n?>)"},
    {"CrLfBetweenMarkup", "<a\r\nv='1'\r\n\r/>\r\n", "a{v=\"1\"}"},
    {"CrLfPairsAndLfPairsInAttribute", "<a v='1\r\n\r\n2\n\n3\r\r4'/>", "a{v=\"1  2  3  4\"}"},
    {"CrLfInDocumentType",
     "<!DOCTYPE\r\n a [\r\n<?p x\r\ny?>\r\n<!ENTITY e 'E\r\nF\rG'>]\r\n><a v='&e;'>&e;</a>",
     "<!DOCTYPE a| a [\n<?p x\ny?>\n<!ENTITY e 'E\nF\nG'>]\n> a{v=\"E F G\"}(\"E\nF\nG\")"},
    {"ReferencedControlsInAttributeKept", "<a v=\"&#9;&#10;&#13;&#xA;&#x41;\"/>",
     "a{v=\"\t\n\r\nA\"}"},
    {"SpacesInAttributeKept", "<a v='  two  spaces  '/>", "a{v=\"  two  spaces  \"}"},
    {"PredefinedAndCharacterReferencesInText",
     "<a>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#x20AC;&#128512;</a>",
     "a(\"<>&'\"AB\xE2\x82\xAC\xF0\x9F\x98\x80\")"},
    {"PredefinedReferencesInAttribute", "<a v=\"&lt;&gt;&amp;&apos;&quot;\"/>", "a{v=\"<>&'\"\"}"},
    {"DecodedRunsStayApart", "<a v='&amp;x' w='y&lt;'>&#65;b<c d='&quot;'/>&gt;&gt;</a>",
     "a{v=\"&x\" w=\"y<\"}(\"Ab\" c{d=\"\"\"} \">>\")"},
    {"ReferenceCountsAsNonWhitespace", "<a>&#32;</a><!-- -->", "a(\" \") <!-- -->"},
    {"WhitespaceAroundReferenceKept", "<a> &#10; </a>", "a(\" \n \")"},
    {"AttributeOrderOfStartTag", "<a z=\"1\" a=\"2\" m=\"3\"/>", "a{z=\"1\" a=\"2\" m=\"3\"}"},
    {"QuotesAndEmptyValues", "<a e=\"\" q='say \"hi\"' r=\"it's\" g=\"a>b\"/>",
     "a{e=\"\" q=\"say \"hi\"\" r=\"it's\" g=\"a>b\"}"},
    {"SpacesAroundEquals", "<a b = '1'\n c\n=\n\"2\"/>", "a{b=\"1\" c=\"2\"}"},
    {"EndTagWithSpace", "<a><b></b \n></a  >", "a(b)"},
    {"CommentBetweenElements", "<a>\n  <b/>\n  <!-- note -->\n  <c/>\n</a>",
     "a(b <!-- note --> c)"},
    {"CDataKeepsMarkupCharacters", "<a><![CDATA[<x>&amp;]] >]]></a>", "a([[<x>&amp;]] >]])"},
    {"CDataWhitespaceOnlyKept", "<a><![CDATA[ \n ]]></a>", "a([[ \n ]])"},
    {"EmptyCDataAndComment", "<a><![CDATA[]]><!----></a>", "a([[]] <!---->)"},
    {"CommentWithSingleDashes", "<a><!-- a - b -c- --></a>", "a(<!-- a - b -c- -->)"},
    {"TextSplitByComment", "<a> x <!--c--> y </a>", "a(\" x \" <!--c--> \" y \")"},
    {"ProcessingInstructionWithoutData", "<a><?go?></a>", "a(<?go|?>)"},
    {"ProcessingInstructionDataAfterSpaces", "<a><?go   now ?><?xml-stylesheet x?></a>",
     "a(<?go|now ?> <?xml-stylesheet|x?>)"},
    {"PrefixedNames", "<x:a x:b='1'><x:c/></x:a>", "x:a{x:b=\"1\"}(x:c)"},
    {"NonAsciiNamesAndTexts",
     "<\xC3\xA9 n\xC3\xA9=\"\xE4\xB8\xAD\">Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87</\xC3\xA9>",
     "\xC3\xA9{n\xC3\xA9=\"\xE4\xB8\xAD\"}(\"Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\")"},
    {"LiteralDelAndC1Allowed", "<a>\x7F\xC2\x85</a>", "a(\"\x7F\xC2\x85\")"},
    // Bytes that are not well-formed UTF-8 are kept as they stand, wherever they are.
    {"LoneHighBytesEverywhere",
     "<a\xFF b\xE9='\xFF\xE7\xE3o'>\xE9<!--\xFE--><?p\xE9 \xE9?><![CDATA[\xE9]]></a\xFF>",
     "a\xFF{b\xE9=\"\xFF\xE7\xE3o\"}(\"\xE9\" <!--\xFE--> <?p\xE9|\xE9?> [[\xE9]])"},
    {"MalformedSequencesKept",
     "<a v='\xC3(\xE2\x82'>\x80\xC0\xAF\xED\xA0\x80\xEF\xBF\xBF\xF4\x90\x80\x80"
     "\xF8\x88\x80\x80\x80\xFC\x84\x80\x80\x80\x80</a>",
     "a{v=\"\xC3(\xE2\x82\"}(\"\x80\xC0\xAF\xED\xA0\x80\xEF\xBF\xBF\xF4\x90\x80\x80"
     "\xF8\x88\x80\x80\x80\xFC\x84\x80\x80\x80\x80\")"},
    {"HighByteAtEndOfText", "<a>x\xC3</a>", "a(\"x\xC3\")"},
    // Surrogate codes and U+FFFE/U+FFFF are stored as their three-byte forms.
    {"ReferencesToEveryCodeTheIdeTakes",
     "<a v='&#xD800;&#xDFFF;'>&#xFFFE;&#xFFFF;&#x10FFFF;&#55296;&#x20;</a>",
     "a{v=\"\xED\xA0\x80\xED\xBF\xBF\"}(\"\xEF\xBF\xBE\xEF\xBF\xBF\xF4\x8F\xBF\xBF"
     "\xED\xA0\x80 \")"},
    {"RightBracketsInText", "<a>]] ] >]</a>", "a(\"]] ] >]\")"},
    {"DeclarationWithEncodingAndStandalone",
     "<?xml version=\"1.0\" encoding=\"utf-8\" standalone='yes' ?>\n<a/>", "a"},
    {"Utf8ByteOrderMark", "\xEF\xBB\xBF<a>\xC3\xA9</a>", "a(\"\xC3\xA9\")"},
    {"DocumentTypeWithExternalId", "<!DOCTYPE a SYSTEM \"a.dtd\">\n<a/>",
     "<!DOCTYPE a|a SYSTEM \"a.dtd\"> a"},
    {"DocumentTypeKeepsInternalSubset",
     "<!DOCTYPE  a PUBLIC 'p' 's' [\n <!ELEMENT a ANY>\n <!-- ] > -->\n <?pi ]>?>\n"
     " <!ATTLIST a v CDATA '>]'>\n]>\n<a/>",
     "<!DOCTYPE a| a PUBLIC 'p' 's' [\n <!ELEMENT a ANY>\n <!-- ] > -->\n <?pi ]>?>\n"
     " <!ATTLIST a v CDATA '>]'>\n]> a"},
    {"InternalEntityExpanded",
     "<!DOCTYPE a [<!ENTITY e \"x&#65;y&lt;\">]><a v=\"[&e;]\">&e;&e;</a>",
     "<!DOCTYPE a|a [<!ENTITY e \"x&#65;y&lt;\">]> a{v=\"[xAy<]\"}(\"xAy<xAy<\")"},
    {"EntityBuiltFromEarlierEntity", "<!DOCTYPE a [<!ENTITY b 'B'><!ENTITY c '&b;&b;'>]><a>&c;</a>",
     "<!DOCTYPE a|a [<!ENTITY b 'B'><!ENTITY c '&b;&b;'>]> a(\"BB\")"},
    {"EntityLineBreakIsSpaceInAttribute", "<!DOCTYPE a [<!ENTITY e \"1\n2\">]><a v='&e;'>&e;</a>",
     "<!DOCTYPE a|a [<!ENTITY e \"1\n2\">]> a{v=\"1 2\"}(\"1\n2\")"},
    {"FirstEntityDeclarationBinds",
     "<!DOCTYPE a [<!ENTITY e '1'><!ENTITY e '2'><!ENTITY lt 'no'>]><a>&e;&lt;</a>",
     "<!DOCTYPE a|a [<!ENTITY e '1'><!ENTITY e '2'><!ENTITY lt 'no'>]> a(\"1<\")"},
    {"ParameterEntityDeclarationAccepted", "<!DOCTYPE a [<!ENTITY % p 'x'>]><a/>",
     "<!DOCTYPE a|a [<!ENTITY % p 'x'>]> a"},
    {"ProjectFileShape",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <ProjectOptions>\n"
     "    <Version Value=\"12\"/>\n    <CustomData Count=\"2\">\n"
     "      <Item0 Name=\"BuildSystem\" Value=\"Gradle\"/>\n      <Item1 Name=\"Ndk\"/>\n"
     "    </CustomData>\n  </ProjectOptions>\n  <CompilerOptions>\n"
     "    <CustomOptions Value=\"-dA&#xA;-dB\"/>\n    <TargetCPU Value=\"arm &lt;> "
     "&apos;x&apos;\"/>\n"
     "  </CompilerOptions>\n</CONFIG>\n",
     "CONFIG(ProjectOptions(Version{Value=\"12\"} CustomData{Count=\"2\"}("
     "Item0{Name=\"BuildSystem\" Value=\"Gradle\"} Item1{Name=\"Ndk\"})) "
     "CompilerOptions(CustomOptions{Value=\"-dA\n-dB\"} TargetCPU{Value=\"arm <> 'x'\"}))"},
};

INSTANTIATE_TEST_SUITE_P(Reader, AcceptedTree, ::testing::ValuesIn(kTreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReaderTree, NodeNamesAndAttributeLists) {
  Document document = Parse("<!DOCTYPE r><r a='1'>t<![CDATA[c]]><!--m--><?p d?><e/></r>", "x");
  Node root = document.Root();
  ASSERT_TRUE(root);
  EXPECT_EQ(root.NodeName(), "r");
  ASSERT_EQ(root.ChildCount(), 5u);
  EXPECT_EQ(root.Child(0).NodeName(), "#text");
  EXPECT_EQ(root.Child(1).NodeName(), "#cdata-section");
  EXPECT_EQ(root.Child(2).NodeName(), "#comment");
  EXPECT_EQ(root.Child(3).NodeName(), "p");
  EXPECT_EQ(root.Child(4).Kind(), NodeKind::kElement);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(root.Child(i).HasAttributeList()) << i;
  EXPECT_TRUE(root.Child(4).HasAttributeList());
  EXPECT_EQ(root.Child(4).AttributeCount(), 0u);
  EXPECT_EQ(document.AsNode().Child(0).Kind(), NodeKind::kDocumentType);
  EXPECT_EQ(document.AsNode().Child(0).Text(), "r");
}

TEST(ReaderTree, VersionOfTheDeclarationIsKept) {
  EXPECT_FALSE(Parse("<a/>", "x").Version().has_value());
  EXPECT_EQ(Parse("<?xml version=\"1.0\"?><a/>", "x").Version(), "1.0");
  EXPECT_EQ(Parse("<?xml version='1.1' encoding='UTF-8'?><a/>", "x").Version(), "1.1");
}

TEST(ReaderTree, Version11AllowsReferencedControlCharacters) {
  Document document = Parse("<?xml version=\"1.1\"?><a v='&#x1;'>&#31;</a>", "x");
  EXPECT_EQ(document.Root().AttributeAt(0).Value(), "\x01");
  EXPECT_EQ(document.Root().Child(0).Text(), "\x1F");
  EXPECT_EQ(ParseOutcome("<?xml version=\"1.0\"?><a v='&#x1;'/>"),
            LoadErrorText(1, 28, "Invalid character reference"));
}

TEST(ReaderTree, ManyAttributesKeepOrderAndDuplicatesAreFound) {
  std::string xml = "<a";
  for (int i = 0; i < 200; ++i) xml += " n" + std::to_string(i) + "='" + std::to_string(i) + "'";
  Document document = Parse(xml + "/>", "x");
  ASSERT_EQ(document.Root().AttributeCount(), 200u);
  EXPECT_EQ(document.Root().AttributeAt(150).Name(), "n150");
  EXPECT_EQ(document.Root().AttributeAt(150).Value(), "150");
  // "n17" again, well past the first attributes.
  std::string duplicate = xml + " n17='x'/>";
  EXPECT_EQ(ParseOutcome(duplicate),
            LoadErrorText(1, static_cast<int>(xml.size()) + 2, "Duplicate attribute"));
}

// The names of one long start tag are not held against the next: siblings and a child with the
// same many names load, and a duplicate in the last of them is still found.
TEST(ReaderTree, ManyAttributesOfOneTagAreNotDuplicatesInTheNext) {
  for (int count : {15, 16, 17, 40}) {
    SCOPED_TRACE(count);
    std::string tag = "<e";
    for (int i = 0; i < count; ++i) tag += " n" + std::to_string(i) + "='v'";
    const std::string xml = "<r>" + tag + "/>" + tag + ">" + tag + "/></e></r>";
    Document document = Parse(xml, "x");
    EXPECT_EQ(document.Root().Child(1).Child(0).AttributeCount(), static_cast<std::size_t>(count));
    const std::string duplicate = "<r>" + tag + "/>" + tag + " n3='x'/></r>";
    EXPECT_EQ(
        ParseOutcome(duplicate),
        LoadErrorText(1, static_cast<int>(duplicate.rfind("n3=")) + 1, "Duplicate attribute"));
  }
}

// Attribute names that all share one value of the standard library's string hash here
// (64-bit libstdc++): its per-block mixing f is a bijection that does not depend on the hash so
// far, so two 8-byte blocks whose f differ only in the top bit shift the hash by exactly that bit,
// and a second such pair right after shifts it back. Each 16-byte segment of a name is either
// (a, b) or (a', b'), which gives 2^segments names of one length and one hash.
std::vector<std::string> CollidingNames(int segments) {
  constexpr std::uint64_t kMul = 0xc6a4a7935bd1e995ULL;
  std::uint64_t inverse = kMul;  // Newton's iteration for the inverse of an odd number mod 2^64
  for (int i = 0; i < 6; ++i) inverse *= 2 - kMul * inverse;
  const auto shift_mix = [](std::uint64_t v) { return v ^ (v >> 47); };  // its own inverse
  const auto mix = [&](std::uint64_t k) { return shift_mix(k * kMul) * kMul; };
  const auto unmix = [&](std::uint64_t y) { return shift_mix(y * inverse) * inverse; };
  const auto letter = [](unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; };
  const auto name_safe = [&](std::uint64_t block) {
    for (int i = 0; i < 8; ++i) {
      const auto c = static_cast<unsigned char>(block >> (8 * i));
      if (!letter(c) && !(c >= '0' && c <= '9') && c != '_' && c != '.' && c != '-' && c < 0x80) {
        return false;
      }
    }
    return letter(static_cast<unsigned char>(block));  // a name may begin with either block
  };
  // Blocks of letters whose partner is made of name bytes too.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> pairs;
  std::uint64_t seed = 12345;
  while (pairs.size() < 2) {
    std::uint64_t block = 0;
    for (int i = 0; i < 8; ++i) {
      seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
      block |= std::uint64_t{static_cast<unsigned char>('a' + (seed >> 33) % 26)} << (8 * i);
    }
    const std::uint64_t partner = unmix(mix(block) ^ (std::uint64_t{1} << 63));
    if (name_safe(partner)) pairs.emplace_back(block, partner);
  }
  const auto bytes = [](std::uint64_t block) {
    std::string text(8, '\0');
    for (int i = 0; i < 8; ++i) text[i] = static_cast<char>(block >> (8 * i));
    return text;
  };
  const std::string plain = bytes(pairs[0].first) + bytes(pairs[1].first);
  const std::string flipped = bytes(pairs[0].second) + bytes(pairs[1].second);
  std::vector<std::string> names;
  for (std::uint32_t mask = 0; mask < (std::uint32_t{1} << segments); ++mask) {
    std::string name;
    for (int i = 0; i < segments; ++i) name += (mask >> i) & 1 ? flipped : plain;
    names.push_back(std::move(name));
  }
  return names;
}

// A start tag of 65536 attributes whose names all collide under that hash (17 MB, only in
// memory): a check that hashed them would compare every name with every earlier one, which takes
// minutes; loading it twice must stay well inside the test's time-out.
TEST(ReaderHostile, AttributeNamesBuiltToCollideLoadFast) {
  const std::vector<std::string> names = CollidingNames(16);
#if defined(__GLIBCXX__) && SIZE_MAX == UINT64_MAX
  ASSERT_EQ(std::hash<std::string_view>{}(names[1]), std::hash<std::string_view>{}(names[2]));
  ASSERT_EQ(std::hash<std::string_view>{}(names[0]), std::hash<std::string_view>{}(names.back()));
#endif
  std::string xml = "<a";
  for (const std::string& name : names) xml += " " + name + "=''";
  Document document = Parse(xml + "/>", "x");
  ASSERT_EQ(document.Root().AttributeCount(), names.size());
  EXPECT_EQ(document.Root().AttributeAt(9999).Name(), names[9999]);
  const std::string duplicate = xml + " " + names[7777] + "=''/>";
  EXPECT_EQ(ParseOutcome(duplicate),
            LoadErrorText(1, static_cast<int>(xml.size()) + 2, "Duplicate attribute"));
}

// ---- load errors

struct ErrorCase {
  const char* name;
  std::string xml;
  int line;
  int pos;
  std::string reason;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class LoadError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(LoadError, HasItsExactMessage) {
  const ErrorCase& c = GetParam();
  EXPECT_EQ(ParseOutcome(c.xml), LoadErrorText(c.line, c.pos, c.reason));
}

const ErrorCase kErrorCases[] = {
    // Root element is missing
    {"EmptyFile", "", 1, 1, "Root element is missing"},
    {"OnlyDeclaration", "<?xml version=\"1.0\"?>\n", 2, 1, "Root element is missing"},
    {"OnlyComment", "<!-- c -->", 1, 11, "Root element is missing"},
    {"OnlyWhitespace", " \n\n  ", 3, 3, "Root element is missing"},
    // Only one top-level element allowed
    {"TwoRoots", "<a/><b/>", 1, 5, "Only one top-level element allowed"},
    {"TwoRootsOnLines", "<a>\n</a>\n  <a/>", 3, 3, "Only one top-level element allowed"},
    // Illegal at document level
    {"TextFirst", "hello <a/>", 1, 1, "Illegal at document level"},
    {"TextAfterSpaces", "\n  x<a/>", 2, 3, "Illegal at document level"},
    {"TextAfterRoot", "<a/>\n  x", 2, 3, "Illegal at document level"},
    {"ReferenceAtDocumentLevel", "<a/>&amp;", 1, 5, "Illegal at document level"},
    {"CDataAtDocumentLevel", "<a/><![CDATA[x]]>", 1, 7, "Expected \"DOCTYPE\""},
    // End-tag is missing for '%s'
    {"Unclosed", "<a><b>", 1, 7, "End-tag is missing for 'b'"},
    {"UnclosedAfterText", "<a>\n text", 2, 6, "End-tag is missing for 'a'"},
    // Unmatching element end tag
    {"WrongEndTag", "<a></b>", 1, 6, "Unmatching element end tag (expected \"</a>\")"},
    {"ShorterEndTag", "<ab></a>", 1, 7, "Unmatching element end tag (expected \"</ab>\")"},
    {"LongerEndTag", "<a></ab>", 1, 6, "Unmatching element end tag (expected \"</a>\")"},
    {"EndTagCaseMatters", "<a>\r\n<b>\r\n</B></a>", 3, 3,
     "Unmatching element end tag (expected \"</b>\")"},
    {"EndTagAfterLoneCr", "<a>\r<b>\r</a>", 3, 3, "Unmatching element end tag (expected \"</b>\")"},
    {"EndTagAfterLfPairsInAttribute", "<a v='\n\n'>\r\n\r\n</b>", 5, 3,
     "Unmatching element end tag (expected \"</a>\")"},
    // Expected "%1s"
    {"SlashWithoutGreater", "<a/ >", 1, 4, "Expected \">\""},
    {"JunkInEndTag", "<a></a x>", 1, 8, "Expected \">\""},
    {"ReferenceWithoutSemicolon", "<a>&amp</a>", 1, 8, "Expected \";\""},
    {"DocumentTypeJunk", "<!DOCTYPE a x><a/>", 1, 13, "Expected \">\""},
    // Expected "="
    {"AttributeWithoutValue", "<a b>", 1, 5, "Expected \"=\""},
    {"AttributeWithoutEquals", "<a b 'x'>", 1, 6, "Expected \"=\""},
    {"DeclarationWithoutEquals", "<?xml version \"1.0\"?><a/>", 1, 15, "Expected \"=\""},
    // Expected whitespace
    {"AttributesNotSpaced", "<a b=\"1\"c=\"2\"/>", 1, 9, "Expected whitespace"},
    {"DeclarationNotSpaced", "<?xml version=\"1.0\"encoding=\"UTF-8\"?><a/>", 1, 20,
     "Expected whitespace"},
    {"ProcessingInstructionNotSpaced", "<?pi\"x\"?><a/>", 1, 5, "Expected whitespace"},
    {"DocumentTypeNotSpaced", "<!DOCTYPEa><a/>", 1, 10, "Expected whitespace"},
    // Expected single or double quote
    {"UnquotedValue", "<a b=1/>", 1, 6, "Expected single or double quote"},
    {"UnquotedVersion", "<?xml version=1.0?><a/>", 1, 15, "Expected single or double quote"},
    // Literal has no closing quote
    {"ValueAtEnd", "<a b=\"1", 1, 8, "Literal has no closing quote"},
    {"ValueOverLines", "<a b=\"x\ny", 2, 2, "Literal has no closing quote"},
    {"VersionAtEnd", "<?xml version='1.0", 1, 19, "Literal has no closing quote"},
    // Duplicate attribute
    {"DuplicateAttribute", "<a b=\"1\" b=\"2\"/>", 1, 10, "Duplicate attribute"},
    {"DuplicateAfterDecodedValue", "<a b='&amp;&amp;' c='1' c='2'/>", 1, 25, "Duplicate attribute"},
    // Character '<' is not allowed in attribute value
    {"LessThanInValue", "<a b=\"<\"/>", 1, 7, "Character '<' is not allowed in attribute value"},
    // Invalid character
    {"ControlInText", "<a>\x01</a>", 1, 4, "Invalid character"},
    {"ControlInValue", "<a b='\x1F'/>", 1, 7, "Invalid character"},
    {"ControlInComment", "<!--\x02--><a/>", 1, 5, "Invalid character"},
    {"VerticalTabInCData", "<a><![CDATA[\x0B]]></a>", 1, 13, "Invalid character"},
    {"ControlInName", "<a\x01/>", 1, 3, "Expected whitespace"},
    {"ControlInProcessingInstruction", "<a><?p \x1B?></a>", 1, 8, "Invalid character"},
    {"ControlAfterHighByte", "<a>\xC3\x01</a>", 1, 5, "Invalid character"},
    {"EscapeInValueAfterHighBytes", "<a b='\xE9\xFF\x1B'/>", 1, 9, "Invalid character"},
    // Invalid #0 character
    {"NulInText", "<a>\0</a>"s, 1, 4, "Invalid #0 character"},
    {"NulAfterCrLf", "<a>\r\n\r\n  \0"s, 3, 3, "Invalid #0 character"},
    {"NulAfterLoneCr", "<a>\r\rx\0"s, 3, 2, "Invalid #0 character"},
    {"NulAfterByteOrderMark", "\xEF\xBB\xBF\0"s, 1, 1, "Invalid #0 character"},
    {"NulInValue", "<a b='x\0'/>"s, 1, 8, "Invalid #0 character"},
    {"NulInComment", "<a><!--x\0-->"s, 1, 9, "Invalid #0 character"},
    {"NulInDeclaration", "<?xml version='1\0.0'?><a/>"s, 1, 17, "Invalid #0 character"},
    {"NulAfterCompleteRoot", "<a/>\n\0"s, 2, 1, "Invalid #0 character"},
    {"NulBeforeLaterFault", "<a>\0</b>"s, 1, 4, "Invalid #0 character"},
    // Faults are reported in file order: one before a NUL byte is reported, not the NUL.
    {"FaultBeforeNulComesFirst", "</a>\0"s, 1, 1, "End-tag is not allowed here"},
    {"BadDeclarationBeforeNul", "<?xml version=\"2.0\"?><a>\0</a>"s, 1, 16,
     "Illegal version number"},
    {"InvalidCharacterBeforeNul", "<a>\x01\0</a>"s, 1, 4, "Invalid character"},
    // Invalid character reference
    {"HexDigitsMissing", "<a>&#xZZ;</a>", 1, 4, "Invalid character reference"},
    {"DigitsMissing", "<a>&#;</a>", 1, 4, "Invalid character reference"},
    {"ReferenceToZero", "<a>&#0;</a>", 1, 4, "Invalid character reference"},
    {"ReferenceToOne", "<a>&#x1;</a>", 1, 4, "Invalid character reference"},
    {"ReferencePastLastCodePoint", "<a>&#1114112;</a>", 1, 4, "Invalid character reference"},
    {"HugeReference", "<a>&#99999999999999999999;</a>", 1, 4, "Invalid character reference"},
    {"ReferenceToEscape", "<a>&#27;</a>", 1, 4, "Invalid character reference"},
    {"ReferenceWithoutEnd", "<a>&#12 </a>", 1, 4, "Invalid character reference"},
    {"ReferenceToControlInValue", "<a b='x&#x1;'/>", 1, 8, "Invalid character reference"},
    {"UppercaseHexMarker", "<a>&#X41;</a>", 1, 4, "Invalid character reference"},
    // Reference to undefined entity '%s'
    {"UndefinedEntity", "<a>&nbsp;</a>", 1, 4, "Reference to undefined entity 'nbsp'"},
    {"UndefinedEntityInValue", "<a b='&Amp;'/>", 1, 7, "Reference to undefined entity 'Amp'"},
    {"SelfReferringEntity", "<!DOCTYPE a [<!ENTITY e '&e;'>]><a/>", 1, 26,
     "Reference to undefined entity 'e'"},
    {"EntityInExternalDtdOnly", "<!DOCTYPE a SYSTEM 'a.dtd'><a>&e;</a>", 1, 31,
     "Reference to undefined entity 'e'"},
    // Unterminated comment / CDATA section / processing instruction
    {"CommentAtEnd", "<a><!-- x", 1, 10, "Unterminated comment"},
    {"CommentShortEnd", "<a><!--></a>", 1, 13, "Unterminated comment"},
    {"CDataAtEnd", "<a><![CDATA[x]]", 1, 16, "Unterminated CDATA section"},
    {"ProcessingInstructionAtEnd", "<a><?pi x?", 1, 11, "Unterminated processing instruction"},
    {"DeclarationAtEnd", "<?xml version='1.0'", 1, 20, "Unterminated processing instruction"},
    // End-tag is not allowed here
    {"EndTagFirst", "</a>", 1, 1, "End-tag is not allowed here"},
    {"EndTagAfterRoot", "<a/>\n</a>", 2, 1, "End-tag is not allowed here"},
    // Literal ']]>' is not allowed in text
    {"CDataEndInText", "<a>x]]>y</a>", 1, 5, "Literal ']]>' is not allowed in text"},
    {"CDataEndAfterBracket", "<a>]]]></a>", 1, 5, "Literal ']]>' is not allowed in text"},
    // XML declaration is not allowed here
    {"DeclarationAfterSpace", " <?xml version=\"1.0\"?><a/>", 1, 2,
     "XML declaration is not allowed here"},
    {"DeclarationInElement", "<a>\n<?xml version='1.0'?></a>", 2, 1,
     "XML declaration is not allowed here"},
    {"DeclarationTwice", "<?xml version='1.0'?><?xml version='1.0'?><a/>", 1, 22,
     "XML declaration is not allowed here"},
    // Illegal version number
    {"VersionTwo", "<?xml version=\"2.0\"?><a/>", 1, 16, "Illegal version number"},
    {"VersionWithSpace", "<?xml version=\"1.0 \"?><a/>", 1, 16, "Illegal version number"},
    {"VersionEmpty", "<?xml version=''?><a/>", 1, 16, "Illegal version number"},
    // Illegal encoding name
    {"EncodingWithSpace", "<?xml version=\"1.0\" encoding=\"UTF 8\"?><a/>", 1, 31,
     "Illegal encoding name"},
    {"EncodingStartsWithDigit", "<?xml version=\"1.0\" encoding=\"8bit\"?><a/>", 1, 31,
     "Illegal encoding name"},
    // Encoding '%s' is not supported
    {"Utf16Declared", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>", 1, 31,
     "Encoding 'UTF-16' is not supported"},
    {"Windows1252Declared", "<?xml version=\"1.0\" encoding='windows-1252'?><a/>", 1, 31,
     "Encoding 'windows-1252' is not supported"},
    {"Utf16LittleEndianMark", "\xFF\xFE<\0a\0/\0>\0"s, 1, 1, "Encoding 'UTF-16' is not supported"},
    {"Utf16BigEndianMark", "\xFE\xFF\0<\0a\0/\0>"s, 1, 1, "Encoding 'UTF-16' is not supported"},
    // Reasons worded as the IDE words them, the end of the text counting as the character 0.
    // Expected whitespace: after a name or a value, and after "<?xml" or a target.
    {"StartTagAtEnd", "<a", 1, 3, "Expected whitespace"},
    {"StartTagAtEndAfterValue", "<a b=\"1\"", 1, 9, "Expected whitespace"},
    {"EqualsAfterElementName", "<b=c/>", 1, 3, "Expected whitespace"},
    {"DeclarationWithNothing", "<?xml?><a/>", 1, 6, "Expected whitespace"},
    {"DeclarationAtEndAfterXml", "<?xml", 1, 6, "Expected whitespace"},
    {"ProcessingInstructionTargetAtEnd", "<?x", 1, 4, "Expected whitespace"},
    {"ProcessingInstructionTargetAtEndInElement", "<a><?pi", 1, 8, "Expected whitespace"},
    // Whitespace is not allowed here
    {"SpaceAfterLessThan", "< a/>", 1, 2, "Whitespace is not allowed here"},
    {"LineBreakAfterLessThan", "<a>\n<\nb/></a>", 2, 2, "Whitespace is not allowed here"},
    {"CrLfAfterLessThan", "<a>\r\n<\r\nb/></a>", 2, 2, "Whitespace is not allowed here"},
    {"CrLfAfterDocumentTypeName", "<!DOCTYPE\ra\r\n[]><a/", 3, 7, "Expected \">\""},
    {"SpaceAfterEndTagOpen", "<a></ a>", 1, 6, "Whitespace is not allowed here"},
    {"SpaceAfterQuestionMark", "<? x?><a/>", 1, 3, "Whitespace is not allowed here"},
    // Name starts with invalid character %d
    {"LessThanAfterLessThan", "<<b/>", 1, 2, "Name starts with invalid character 60"},
    {"NameStartsWithDigit", "<1b/>", 1, 2, "Name starts with invalid character 49"},
    // A line end is named as the LF it reads as, whichever bytes it was written with.
    {"CrLfAfterAmpersand", "<a>\n&\r\n</a>", 2, 2, "Name starts with invalid character 10"},
    {"LoneCrAfterAmpersand", "<a>\r&\r</a>", 2, 2, "Name starts with invalid character 10"},
    {"QuotedAttributeName", "<a \"b\"/>", 1, 4, "Name starts with invalid character 34"},
    {"QuotedSecondAttributeName", "<a b=\"1\" 'c'/>", 1, 10,
     "Name starts with invalid character 39"},
    {"JunkInStartTag", "<a b='1' @>", 1, 10, "Name starts with invalid character 64"},
    {"TargetStartsWithDigit", "<?1x?><a/>", 1, 3, "Name starts with invalid character 49"},
    {"LoneAmpersand", "<a>fish & chips</a>", 1, 10, "Name starts with invalid character 32"},
    {"AmpersandAtEnd", "<a>&", 1, 5, "Name starts with invalid character 0"},
    {"LessThanAtEnd", "<a><", 1, 5, "Name starts with invalid character 0"},
    {"EndTagOpenAtEnd", "<a></", 1, 6, "Name starts with invalid character 0"},
    {"AttributeExpectedAtEnd", "<a b=\"1\"\n", 2, 1, "Name starts with invalid character 0"},
    {"EndTagStartsWithDigit", "<a></1>", 1, 6, "Name starts with invalid character 49"},
    // Expected "--", "[CDATA[", "DOCTYPE"
    {"CommentWithOneDash", "<!-x--><a/>", 1, 3, "Expected \"--\""},
    {"CommentOpenAtEnd", "<!-", 1, 3, "Expected \"--\""},
    {"CommentWithOneDashInElement", "<a><!-x--></a>", 1, 6, "Expected \"--\""},
    {"MisspeltCData", "<a><![CDAT x]]></a>", 1, 6, "Expected \"[CDATA[\""},
    {"JunkAfterBangAtDocumentLevel", "<!x><a/>", 1, 3, "Expected \"DOCTYPE\""},
    // Markup declaration is not allowed here
    {"JunkAfterBang", "<a><!x></a>", 1, 4, "Markup declaration is not allowed here"},
    {"DocumentTypeInElement", "<a><!DOCTYPE a></a>", 1, 4,
     "Markup declaration is not allowed here"},
    {"DocumentTypeAfterRoot", "<a/><!DOCTYPE a>", 1, 5, "Markup declaration is not allowed here"},
    // Expected ">": "--" inside a comment
    {"DoubleDashInComment", "<!-- a -- b --><a/>", 1, 10, "Expected \">\""},
    {"TripleDashEndsComment", "<!-- a ---><a/>", 1, 10, "Expected \">\""},
    {"DoubleDashInCommentInElement", "<a>\n<!--x--y--></a>", 2, 8, "Expected \">\""},
    {"DoubleDashInSubsetComment", "<!DOCTYPE a [<!-- -- -->]><a/>", 1, 21, "Expected \">\""},
    // The declaration
    {"DeclarationWithoutVersion", "<?xml encoding=\"UTF-8\"?><a/>", 1, 7, "Expected \"version\""},
    {"UnknownDeclarationPart", "<?xml version=\"1.0\" foo=\"x\"?><a/>", 1, 21, "Expected \"?>\""},
    {"DeclarationPartsOutOfOrder", "<?xml version='1.0' standalone='no' encoding='UTF-8'?><a/>", 1,
     37, "Expected \"?>\""},
    {"BadStandalone", "<?xml version='1.0' standalone='maybe'?><a/>", 1, 33,
     "Only \"yes\" or \"no\" are permitted as values of \"standalone\""},
    {"EncodingEmpty", "<?xml version=\"1.0\" encoding=\"\"?><a/>", 1, 31,
     "Encoding '' is not supported"},
    {"UppercaseDeclaration", "<?XML version='1.0'?><a/>", 1, 1,
     "'xml' is a reserved word; it must be lowercase"},
    {"MixedCaseTargetInElement", "<a><?Xml x?></a>", 1, 4,
     "'xml' is a reserved word; it must be lowercase"},
    // Faults of forms project files do not use
    {"Latin1AfterUtf8Mark", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", 1,
     31, "Encoding 'ISO-8859-1' contradicts the byte-order mark"},
    {"DocumentTypeTwice", "<!DOCTYPE a><!DOCTYPE a><a/>", 1, 13,
     "Document type declaration is not allowed here"},
    {"InternalSubsetAtEnd", "<!DOCTYPE a [", 1, 14, "Unterminated document type declaration"},
    {"DocumentTypeAtEnd", "<!DOCTYPE a", 1, 12, "Unterminated document type declaration"},
    {"ElementDeclarationAtEnd", "<!DOCTYPE a [<!ELEMENT a ANY", 1, 29,
     "Unterminated document type declaration"},
    {"UnknownMarkupDeclaration", "<!DOCTYPE a [ <!FOO> ]><a/>", 1, 15,
     "Invalid markup declaration"},
    {"TextInInternalSubset", "<!DOCTYPE a [\n x ]><a/>", 2, 2, "Invalid markup declaration"},
    {"ParameterEntityReference", "<!DOCTYPE a [ %pe; ]><a/>", 1, 15,
     "Parameter entity references are not supported"},
    {"ParameterEntityInValue", "<!DOCTYPE a [<!ENTITY e '%pe;'>]><a/>", 1, 26,
     "Parameter entity references are not supported"},
    {"ExternalEntity", "<!DOCTYPE a [<!ENTITY e SYSTEM \"x\">]><a>&e;</a>", 1, 41,
     "External entity 'e' is not supported"},
    {"UnparsedEntity", "<!DOCTYPE a [<!ENTITY e SYSTEM 'x' NDATA n>]><a b='&e;'/>", 1, 52,
     "External entity 'e' is not supported"},
};

INSTANTIATE_TEST_SUITE_P(Reader, LoadError, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Text, values and comments are scanned eight bytes at a time: a byte that needs a look must be
// found at every place within a word and near the end of the file.
TEST(ReaderErrors, RunsStopAtEveryPlaceOfAWord) {
  struct RunCase {
    const char* name;
    std::string before;  // up to the run
    std::string stop;    // the byte that ends the run
    std::string after;   // the rest of the file
    std::string reason;
  };
  const RunCase cases[] = {
      {"ControlInText", "<a>", "\x01", "</a>", "Invalid character"},
      {"CDataEndInText", "<a>", "]]>", "</a>", "Literal ']]>' is not allowed in text"},
      {"AmpersandInText", "<a>", "& ", "</a>", "Name starts with invalid character 32"},
      {"ControlInValue", "<a v='", "\x1F", "'/>", "Invalid character"},
      {"LessThanInValue", "<a v=\"", "<", "\"/>",
       "Character '<' is not allowed in attribute value"},
      {"ControlInComment", "<a><!--", "\x02", "--></a>", "Invalid character"},
      {"DoubleDashInComment", "<a><!--", "--", "x--></a>", "Expected \">\""},
      {"ControlInCData", "<a><![CDATA[", "\x0B", "]]></a>", "Invalid character"},
      {"ControlInProcessingInstruction", "<a><?p ", "\x1B", "?></a>", "Invalid character"},
  };
  for (const RunCase& c : cases) {
    for (const char* fill : {"x", "\xE9", "\t"}) {
      for (int before = 0; before < 20; ++before) {
        for (int after = 0; after < 10; ++after) {
          std::string run;
          for (int i = 0; i < before; ++i) run += fill;
          std::string tail(static_cast<std::size_t>(after), 'y');
          const std::string xml = c.before + run + c.stop + tail + c.after;
          int pos = static_cast<int>(c.before.size() + run.size()) + 1;
          if (c.reason == "Expected \">\"") pos += 2;
          if (c.reason.starts_with("Name starts")) pos += 1;
          ASSERT_EQ(ParseOutcome(xml), LoadErrorText(1, pos, c.reason))
              << c.name << " after " << before << " of " << testing::PrintToString(fill);
        }
      }
    }
  }
  // A run of quotes of the other kind and of line breaks, across words.
  for (int length = 0; length < 20; ++length) {
    const std::string quotes(static_cast<std::size_t>(length), '"');
    Document document = Parse("<a v='" + quotes + "'>" + quotes + "</a>", "x");
    EXPECT_EQ(document.Root().AttributeAt(0).Value(), quotes);
    const std::string lines(static_cast<std::size_t>(length), '\n');
    EXPECT_EQ(ParseOutcome("<a>x" + lines + "\x01</a>"),
              LoadErrorText(length + 1, length == 0 ? 5 : 1, "Invalid character"));
  }
}

// A line break and an indentation before markup are read a word at a time: whatever follows
// any number of spaces, near the end of the file too, is read as it is after a byte-wise skip.
TEST(ReaderTree, IndentationsOfEveryLengthEndWhereTheyEnd) {
  struct FollowCase {
    const char* name;
    std::string after;    // after the spaces
    std::string picture;  // of the tree, with SPACES for the spaces; empty for an error
    std::string reason;   // at line 2, just after the spaces
  };
  const FollowCase cases[] = {
      {"Tag", "<a/></r>", "r(a)", ""},
      {"Text", "t</r>", "r(\"\nSPACESt\")", ""},
      {"Tab", "\t<a/></r>", "r(a)", ""},
      {"LineBreak", "\r\n<a/></r>", "r(a)", ""},
      {"Reference", "&amp;</r>", "r(\"\nSPACES&\")", ""},
      {"EndTag", "</r>", "r", ""},
      {"Control", "\x01</r>", "", "Invalid character"},
      {"EndOfFile", "", "", "End-tag is missing for 'r'"},
  };
  for (const FollowCase& c : cases) {
    for (std::size_t count = 0; count <= 17; ++count) {
      SCOPED_TRACE(testing::Message() << c.name << " after " << count << " spaces");
      const std::string spaces(count, ' ');
      const std::string xml = "<r>\r\n" + spaces + c.after;
      if (c.reason.empty()) {
        std::string picture = c.picture;
        if (const std::size_t at = picture.find("SPACES"); at != std::string::npos) {
          picture.replace(at, 6, spaces);
        }
        EXPECT_EQ(PictureOf(xml), picture);
      } else {
        EXPECT_EQ(ParseOutcome(xml), LoadErrorText(2, static_cast<int>(count) + 1, c.reason));
      }
    }
  }
}

TEST(ReaderErrors, CarryLineAndPosAndReason) {
  try {
    Parse("<a>\n  <b>\n</a>", "x.lpi");
    FAIL() << "loaded";
  } catch (const XmlReadError& error) {
    EXPECT_EQ(error.Line(), 3);
    EXPECT_EQ(error.Pos(), 3);
    EXPECT_EQ(error.Reason(), "Unmatching element end tag (expected \"</b>\")");
  }
}

#ifndef _WIN32
TEST(ReaderErrors, NameTheFileAsUri) {
  EXPECT_THROW(
      {
        try {
          Parse("", "/home/d\xC3\xA9v/my project/a#1.lpi");
        } catch (const XmlReadError& error) {
          EXPECT_STREQ(error.what(),
                       "In 'file:///home/d%c3%a9v/my%20project/a%231.lpi' (line 1 pos 1): "
                       "Root element is missing");
          throw;
        }
      },
      XmlReadError);
}
#endif

// ---- file URIs in load errors, for both platforms' names

struct UriCase {
  const char* name;
  std::string file_name;
  std::string uri;
};

void PrintTo(const UriCase& c, std::ostream* out) { *out << c.name; }

class WindowsFileUri : public ::testing::TestWithParam<UriCase> {};
TEST_P(WindowsFileUri, IsWritten) {
  EXPECT_EQ(path_rules::windows::FileUri(GetParam().file_name), GetParam().uri);
}
INSTANTIATE_TEST_SUITE_P(
    Reader, WindowsFileUri,
    ::testing::Values(
        UriCase{"DriveLetter", "C:\\Users\\dev\\demo.lpi", "file:///C:/Users/dev/demo.lpi"},
        UriCase{"LowercaseDrive", "d:/x.lpi", "file:///d:/x.lpi"},
        UriCase{"ServerShare", "\\\\server\\share\\p.ctpr", "file:////server/share/p.ctpr"},
        UriCase{"RootedWithoutDrive", "\\p.lpi", "file:///p.lpi"},
        UriCase{"Relative", "sub\\p.lpi", "file:sub/p.lpi"},
        UriCase{"SpacesAndNonAscii", "C:\\My Projects\\d\xC3\xA9mo.lpi",
                "file:///C:/My%20Projects/d%c3%a9mo.lpi"},
        UriCase{"ReservedCharacters", "C:\\a\"#%<>?[]^`{|}.lpi",
                "file:///C:/a%22%23%25%3c%3e%3f%5b%5d%5e%60%7b%7c%7d.lpi"},
        UriCase{"ControlAndDel", "C:\\a\tb\x7F.lpi", "file:///C:/a%09b%7f.lpi"},
        UriCase{"KeptAsWritten", "C:\\a&b=c;d@e!f'g(h)+,$~.lpi",
                "file:///C:/a&b=c;d@e!f'g(h)+,$~.lpi"}),
    [](const auto& info) { return std::string(info.param.name); });

class PosixFileUri : public ::testing::TestWithParam<UriCase> {};
TEST_P(PosixFileUri, IsWritten) {
  EXPECT_EQ(path_rules::posix::FileUri(GetParam().file_name), GetParam().uri);
}
INSTANTIATE_TEST_SUITE_P(
    Reader, PosixFileUri,
    ::testing::Values(UriCase{"Absolute", "/home/dev/demo.lpi", "file:///home/dev/demo.lpi"},
                      UriCase{"Relative", "demo/p.lpi", "file:demo/p.lpi"},
                      UriCase{"BackslashIsACharacter", "/a\\b:c.lpi", "file:///a%5cb:c.lpi"},
                      UriCase{"SpacesAndNonAscii", "/my dir/\xE4\xB8\xAD.lpi",
                              "file:///my%20dir/%e4%b8%ad.lpi"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- encodings

TEST(ReaderEncoding, Latin1IsConvertedToUtf8) {
  for (const char* name :
       {"ISO-8859-1", "iso-8859-1", "latin1", "Latin-1", "ISO_8859-1", "l1", "CP819"}) {
    Document document = Parse(
        "<?xml version=\"1.0\" encoding=\""s + name + "\"?>\n<a v=\"caf\xE9\">\xFC\xA0\xFF</a>",
        "x");
    EXPECT_EQ(document.Root().AttributeAt(0).Value(), "caf\xC3\xA9") << name;
    EXPECT_EQ(document.Root().Child(0).Text(), "\xC3\xBC\xC2\xA0\xC3\xBF") << name;
  }
}

TEST(ReaderEncoding, Latin1FaultsCountColumnsInTheConvertedText) {
  // The "e with acute" before the end tag takes two bytes once converted.
  EXPECT_EQ(ParseOutcome("<?xml version='1.0' encoding='latin1'?>\n<a>\xE9</b>"),
            LoadErrorText(2, 8, "Unmatching element end tag (expected \"</a>\")"));
  EXPECT_EQ(ParseOutcome("<?xml version='1.0' encoding='latin1'?>\n<a>\xE9\0</a>"s),
            LoadErrorText(2, 6, "Invalid #0 character"));
}

TEST(ReaderEncoding, Utf8NamesAreCaseInsensitive) {
  EXPECT_EQ(PictureOf("<?xml version='1.0' encoding='utf8'?><a>\xC3\xA9</a>"), "a(\"\xC3\xA9\")");
  EXPECT_EQ(PictureOf("<?xml version='1.0' encoding='Utf-8'?><a/>"), "a");
}

TEST(ReaderEncoding, PositionsAfterByteOrderMarkStartAtOne) {
  EXPECT_EQ(ParseOutcome("\xEF\xBB\xBF<a>"), LoadErrorText(1, 4, "End-tag is missing for 'a'"));
}

// ---- hostile input

TEST(ReaderHostile, BillionLaughsFailsWithTheLimit) {
  std::string xml = "<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n";
  std::string previous = "lol";
  for (int level = 1; level <= 9; ++level) {
    std::string name = "lol" + std::to_string(level);
    xml += "<!ENTITY " + name + " \"";
    for (int i = 0; i < 10; ++i) xml += "&" + previous + ";";
    xml += "\">\n";
    previous = name;
  }
  xml += "]>\n<lolz>&lol9;</lolz>\n";
  try {
    Parse(xml, "x");
    FAIL() << "loaded";
  } catch (const XmlReadError& error) {
    EXPECT_EQ(error.Reason(), "Entity expansion exceeds its limit");
  }
}

TEST(ReaderHostile, ManyUsesOfALargeEntityFail) {
  std::string xml = "<!DOCTYPE a [<!ENTITY big \"" + std::string(100000, 'x') + "\">]><a>";
  for (int i = 0; i < 100; ++i) xml += "&big;";
  try {
    Parse(xml + "</a>", "x");
    FAIL() << "loaded";
  } catch (const XmlReadError& error) {
    EXPECT_EQ(error.Reason(), "Entity expansion exceeds its limit");
  }
}

TEST(ReaderHostile, ExternalEntitiesAreNeverRead) {
  test::TempDir dir;
  const std::string secret = dir.File("secret.txt");
  const std::string dtd = dir.File("defs.dtd");
  test::WriteBytes(secret, "TOP-SECRET");
  test::WriteBytes(dtd, "<!ENTITY e \"TOP-SECRET\">");

  const std::string entity_file = dir.File("entity.lpi");
  test::WriteBytes(entity_file, "<!DOCTYPE a [<!ENTITY e SYSTEM \"file://" + secret +
                                    "\">]>\n<a v='&e;'>&e;</a>");
  try {
    Load(entity_file);
    FAIL() << "loaded";
  } catch (const XmlReadError& error) {
    EXPECT_EQ(error.Reason(), "External entity 'e' is not supported");
    EXPECT_EQ(std::string(error.what()).find("TOP-SECRET"), std::string::npos);
  }

  // The external DTD is kept as written; its entities stay unknown.
  const std::string dtd_file = dir.File("dtd.lpi");
  test::WriteBytes(dtd_file, "<!DOCTYPE a SYSTEM \"" + dtd + "\">\n<a/>");
  Document document = Load(dtd_file);
  EXPECT_EQ(Picture(document.AsNode()), "<!DOCTYPE a|a SYSTEM \"" + dtd + "\"> a");
  test::WriteBytes(dtd_file, "<!DOCTYPE a SYSTEM \"" + dtd + "\">\n<a>&e;</a>");
  EXPECT_THROW(Load(dtd_file), XmlReadError);
}

#ifndef _WIN32
// Opening a FIFO for reading blocks until a writer comes, so a reader that followed either
// reference would hang here instead of failing or loading.
TEST(ReaderHostile, ExternalReferencesToAFifoNeverBlock) {
  test::TempDir dir;
  const std::string fifo = dir.File("pipe.dtd");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string file = dir.File("fifo.lpi");
  test::WriteBytes(file, "<!DOCTYPE a SYSTEM \"" + fifo + "\">\n<a/>");
  EXPECT_EQ(Load(file).Root().NodeName(), "a");
  test::WriteBytes(file, "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + fifo + "\">]>\n<a>&e;</a>");
  EXPECT_THROW(Load(file), XmlReadError);
}
#endif

TEST(ReaderHostile, MillionDeepNestingLoads) {
  constexpr int kDepth = 1'000'000;
  std::string xml;
  xml.reserve(kDepth * 7);
  for (int i = 0; i < kDepth; ++i) xml += "<a>";
  for (int i = 0; i < kDepth; ++i) xml += "</a>";
  Document document = Parse(xml, "x");
  int depth = 0;
  for (Node node = document.Root(); node; node = node.Child(0)) ++depth;
  EXPECT_EQ(depth, kDepth);
}

TEST(ReaderHostile, MillionDeepUnclosedNestingFails) {
  constexpr int kDepth = 1'000'000;
  std::string xml;
  for (int i = 0; i < kDepth; ++i) xml += "<a>";
  EXPECT_EQ(ParseOutcome(xml), LoadErrorText(1, 3 * kDepth + 1, "End-tag is missing for 'a'"));
}

// The fuzz target's corpus and the inputs it once failed on: each loads from its file or fails
// with a load error, and passes the target's own checks.
TEST(ReaderHostile, CrashInputsFoundByFuzzingLoadOrFailCleanly) {
  const test::FuzzInputs inputs = test::FuzzInputsOf("fuzz_load_save", "corpus");
  ASSERT_FALSE(inputs.corpus.empty()) << "no fuzz corpus at " << ORVA_FUZZ_DIR;
  for (const std::filesystem::path& file : inputs.All()) {
    SCOPED_TRACE(file.string());
    try {
      Load(test::Utf8Name(file));
    } catch (const XmlReadError&) {
    }
    EXPECT_EQ(fuzz::LoadSaveFault(test::ReadBytes(file)), "");
  }
  RecordProperty("kept_crash_inputs", static_cast<int>(inputs.kept.size()));
}

// ---- files

// A file that cannot be opened: the message names it as it was given and, on POSIX, gives the
// system's reason (Windows words its reasons itself, so there only the start is pinned).
struct OpenFailureCase {
  const char* name;
  const char* file;
  void (*make)(const std::string& path);  // what stands at the path (nothing: a missing file)
  // After "Unable to open file \"NAME\": " on POSIX; empty where any reason will do.
  std::string posix_reason;
  bool refused_permission;  // run as an ordinary user, whom a permission bit refuses
  friend void PrintTo(const OpenFailureCase& c, std::ostream* os) { *os << c.name; }
};

const OpenFailureCase kOpenFailureCases[] = {
    {"missing", "missing.lpi", [](const std::string&) {}, "No such file or directory", false},
    {"folder", "project.lpi",
     [](const std::string& path) { std::filesystem::create_directory(path); }, "Is a directory",
     false},
    // (Windows files have no read permission bit to take away: skipped there.)
    {"unreadable", "locked.lpi",
     [](const std::string& path) {
       test::WriteBytes(path, "<a/>");
       std::filesystem::permissions(path, std::filesystem::perms::none);
     },
     "", true},
#ifndef _WIN32
    // A sparse file just past the size limit: refused before a byte is read.
    {"too_large", "huge.lpi",
     [](const std::string& path) {
       test::WriteBytes(path, "<a/>");
       std::filesystem::resize_file(path, platform::kMaxReadSize + 1);
     },
     "File too large", false},
#endif
};

class OpenFailure : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailure, NamesTheFileAndTheReason) {
  const OpenFailureCase& c = GetParam();
  if (c.refused_permission && test::RunRestAsOrdinaryUser()) return;
  test::TempDir dir;
  const std::string name = dir.File(c.file);
  c.make(name);
  try {
    Load(name);
    FAIL() << "loaded";
  } catch (const FileOpenError& error) {
    const std::string start = "Unable to open file \"" + name + "\": ";
#ifndef _WIN32
    if (!c.posix_reason.empty()) {
      EXPECT_STREQ(error.what(), (start + c.posix_reason).c_str());
      return;
    }
#endif
    EXPECT_EQ(std::string(error.what()).rfind(start, 0), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, OpenFailure, ::testing::ValuesIn(kOpenFailureCases),
                         [](const ::testing::TestParamInfo<OpenFailureCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ReaderFiles, LoadErrorNamesTheFileAsPassed) {
  test::TempDir dir;
  const std::string name = dir.File("bad file.lpi");
  test::WriteBytes(name, "<a>\r\n  <b>\r\n</a>\r\n");
  try {
    Load(name);
    FAIL() << "loaded";
  } catch (const XmlReadError& error) {
    EXPECT_EQ(std::string(error.what()),
              "In '" + path_rules::native::FileUri(name) +
                  "' (line 3 pos 3): Unmatching element end tag (expected \"</b>\")");
  }
}

// An older writer's ISO-8859-1 file: its values arrive as UTF-8.
TEST(ReaderFiles, Latin1FixtureLoadsAsUtf8) {
  Document document = Load(test::Fixture("latin1_project.lpi", "xml").string());
  Node title = document.Root().FirstChildNamed("ProjectOptions").FirstChildNamed("Title");
  EXPECT_EQ(title.AttributeAt(0).Value(),
            "Caf\xC3\xA9 \xC2\xA9 Ma\xC3\xB1"
            "ana");
}

// A byte-order mark and CR LF line ends, with a CR LF written inside an attribute value.
TEST(ReaderFiles, ByteOrderMarkAndCrLfFixture) {
  Document document = Load(test::Fixture("bom_crlf_project.lpi", "xml").string());
  EXPECT_EQ(Picture(document.AsNode()),
            "CONFIG(CompilerOptions(CustomOptions{Value=\"-dA -dB\"}))");
  EXPECT_EQ(document.Version(), "1.0");
}

// A project saved by the IDE with Latin-1 letters, left by an older editor, in a UTF-8 file: it
// loads, its values are read as bytes, and writing a configuration into it keeps every such byte,
// in the values written and in the parts the tool does not touch.
TEST(ReaderFiles, Latin1BytesInUtf8FileLoadAndSaveBackUnchanged) {
  const std::string fixture = test::ReadBytes(test::Fixture("latin1_bytes_project.lpi", "xml"));
  Document document = Parse(fixture, "latin1_bytes_project.lpi");
  Node units = document.Root().FirstChildNamed("ProjectOptions").FirstChildNamed("Units");
  EXPECT_EQ(units.Child(0).FirstChildNamed("Filename").AttributeAt(0).Value(),
            "C:\\Users\\Jo\xE3o\\Programa\xE7\xE3o\\unit1.pas");

  test::TempDir dir;
  std::filesystem::create_directory(dir.path() / "demo");
  const std::string demo = dir.File("demo/project1.lpi");
  test::WriteBytes(demo, fixture);
  ConfigurationTable table;
  ASSERT_TRUE(ReadConfiguration(demo, table));
  EXPECT_EQ(
      table.Value(kFirstRow + 4),
      "C:\\Users\\Jo\xE3o\\Programa\xE7\xE3o\\ndk\\platforms\\android-15\\arch-arm\\usr\\lib");
  ASSERT_TRUE(WriteConfiguration(demo, table));
  EXPECT_EQ(test::ReadBytes(demo), fixture);
}

TEST(ReaderFiles, EveryCorpusFileLoads) {
  const std::filesystem::path corpus(ORVA_CORPUS_DIR);
  if (!std::filesystem::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  int loaded = 0;
  for (const char* form : {"saved-form", "other-forms"}) {
    for (const auto& entry : std::filesystem::directory_iterator(corpus / form)) {
      SCOPED_TRACE(entry.path().string());
      Document document = Load(entry.path().string());
      ASSERT_TRUE(document.Root());
      EXPECT_EQ(document.Version(), "1.0");
      ++loaded;
    }
  }
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace orva::xml
