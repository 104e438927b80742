// The document model and the two lookups, on trees built without a file.
#include "xml_document.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "test_tree.h"

namespace orva::xml {
namespace {

class DocumentTest : public ::testing::Test {
 protected:
  // <root><CustomData><Item a="x" b="NdkPath"/><Item c="NdkPath" d="2"/>text<Item/></CustomData>
  //       <CustomData/></root>
  void SetUp() override {
    using test::E;
    using test::T;
    const test::Tree data =
        E("CustomData", {E("Item", {{"a", "x"}, {"b", "NdkPath"}}),
                         E("Item", {{"c", "NdkPath"}, {"d", "2"}}), T("text"), E("Item")});
    document_ = test::Build({E("root", {data, E("CustomData")})});
  }
  Document document_;
};

TEST_F(DocumentTest, TreeKeepsFileOrder) {
  Node root = document_.Root();
  ASSERT_TRUE(root);
  EXPECT_EQ(root.NodeName(), "root");
  ASSERT_EQ(root.ChildCount(), 2u);
  Node data = root.Child(0);
  ASSERT_EQ(data.ChildCount(), 4u);
  EXPECT_EQ(data.Child(2).Kind(), NodeKind::kText);
  EXPECT_EQ(data.Child(2).NodeName(), "#text");
  EXPECT_EQ(data.Child(2).Text(), "text");
  EXPECT_EQ(data.Child(0).AttributeAt(1).Name(), "b");
  EXPECT_EQ(data.Child(0).AttributeAt(1).Value(), "NdkPath");
}

TEST_F(DocumentTest, OutOfRangeAccessGivesNullHandles) {
  Node data = document_.Root().Child(0);
  EXPECT_FALSE(data.Child(4));
  EXPECT_FALSE(data.Child(0).AttributeAt(2));
  EXPECT_FALSE(data.Child(3).AttributeAt(0));  // no attributes at all
  EXPECT_FALSE(data.Child(2).HasAttributeList());
  EXPECT_FALSE(data.Child(2).AttributeAt(0));
  EXPECT_EQ(Node().ChildCount(), 0u);
  EXPECT_EQ(Attribute().Value(), "");
}

TEST_F(DocumentTest, SetValueKeepsNameAndPlace) {
  Attribute value = document_.Root().Child(0).Child(1).AttributeAt(0);
  value.SetValue("changed");
  EXPECT_EQ(document_.Root().Child(0).Child(1).AttributeAt(0).Name(), "c");
  EXPECT_EQ(document_.Root().Child(0).Child(1).AttributeAt(0).Value(), "changed");
  EXPECT_EQ(document_.Root().Child(0).Child(1).AttributeAt(1).Value(), "2");
}

// An attribute is kept in a short record unless its name reaches 1,023 bytes or its value 4 MiB; on
// either side of each limit, and when a new value crosses one, every attribute reads back whole.
struct AttributeLengthCase {
  const char* name;
  std::size_t name_length;
  std::size_t value_length;
  std::size_t new_value_length;
  friend void PrintTo(const AttributeLengthCase& c, std::ostream* os) { *os << c.name; }
};

class AttributeLengthTest : public ::testing::TestWithParam<AttributeLengthCase> {};

TEST_P(AttributeLengthTest, NamesAndValuesReadBackWhole) {
  const AttributeLengthCase& c = GetParam();
  const std::string name(c.name_length, 'n');
  const std::string value(c.value_length, 'v');
  Document document = test::Build(
      {test::E("root", {{"a", "1"}, {name, value}, {"b", "2"}}, {test::E("c", {{name, "3"}})})});
  Node root = document.Root();
  EXPECT_EQ(root.AttributeAt(1).Name(), name);
  EXPECT_EQ(root.AttributeAt(1).Value(), value);
  EXPECT_EQ(document.GetTotals().value_bytes, 3 + c.value_length);

  const std::string new_value(c.new_value_length, 'w');
  root.AttributeAt(1).SetValue(new_value);
  root.AttributeAt(1).SetValue(new_value);  // a second change may reuse the first one's record
  EXPECT_EQ(root.AttributeAt(1).Name(), name);
  EXPECT_EQ(root.AttributeAt(1).Value(), new_value);
  EXPECT_EQ(document.GetTotals().value_bytes, 3 + c.new_value_length);
  EXPECT_EQ(root.AttributeAt(0).Name(), "a");
  EXPECT_EQ(root.AttributeAt(0).Value(), "1");
  EXPECT_EQ(root.AttributeAt(2).Name(), "b");
  EXPECT_EQ(root.AttributeAt(2).Value(), "2");
  EXPECT_EQ(root.Child(0).AttributeAt(0).Name(), name);
  EXPECT_EQ(root.Child(0).AttributeAt(0).Value(), "3");
}

constexpr std::size_t kLongValue = std::size_t{1} << 22;  // the first length kept apart

const AttributeLengthCase kAttributeLengthCases[] = {
    {"Short", 1, 1, 2},
    {"EmptyValue", 1, 0, 0},
    {"LongestShortName", 1022, 5, 6},
    {"ShortestLongName", 1023, 5, 6},
    {"LongNameShortValueThenLong", 1023, 5, kLongValue},
    // The one pair of lengths that would set every bit of a short record's lengths.
    {"NameAndValueOneBelowTheirLimits", 1023, kLongValue - 1, 0},
    {"LongestShortValue", 3, kLongValue - 1, 4},
    {"ShortestLongValue", 3, kLongValue, 4},
    {"ShortValueGrowsLong", 3, 3, kLongValue},
    {"LongValueGrowsLonger", 3, kLongValue, kLongValue + 1},
    {"LongValueShrinksShort", 3, kLongValue + 1, kLongValue - 1},
};

INSTANTIATE_TEST_SUITE_P(Lengths, AttributeLengthTest, ::testing::ValuesIn(kAttributeLengthCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DocumentTest, FindChildIndexGivesTheLastMatch) {
  EXPECT_EQ(FindChildIndex(document_.Root(), "CustomData"), 1);
  EXPECT_EQ(FindChildIndex(document_.Root(), "customdata"), -1);
  EXPECT_EQ(FindChildIndex(document_.Root().Child(1), "Item"), -1);  // no children
  EXPECT_EQ(FindChildIndex(Node(), "CustomData"), -1);
  // The index counts every child, the text node among the items included.
  EXPECT_EQ(FindChildIndex(document_.Root().Child(0), "Item"), 3);
  EXPECT_EQ(FindChildIndex(document_.Root().Child(0), "#text"), 2);
}

TEST_F(DocumentTest, FindItemIndexMatchesAnyAttributeWholeValues) {
  Node data = document_.Root().Child(0);
  EXPECT_EQ(FindItemIndex(data, "NdkPath"), 1);  // both items hold it; the later one counts
  EXPECT_EQ(FindItemIndex(data, "x"), 0);
  EXPECT_EQ(FindItemIndex(data, "NdkPath "), -1);
  EXPECT_EQ(FindItemIndex(data, "ndkpath"), -1);
  EXPECT_EQ(FindItemIndex(data, "text"), -1);  // a text node holds no match
  EXPECT_EQ(FindItemIndex(Node(), "x"), -1);
}

// The totals a writer bounds a saved form by: every node, attribute and byte counted once, the
// deepest nesting, and a changed value counted at its new length.
TEST_F(DocumentTest, TotalsCountTheWholeTree) {
  Document::Totals totals = document_.GetTotals();
  EXPECT_EQ(totals.nodes, 8u);  // the document, root, two CustomData, three Item, one text
  EXPECT_EQ(totals.attributes, 4u);
  EXPECT_EQ(totals.most_open, 3u);  // root, CustomData and an item
  EXPECT_EQ(totals.name_bytes, 4u + 2 * 10 + 3 * 4 + 4);
  EXPECT_EQ(totals.value_bytes, 1u + 7 + 7 + 1);
  EXPECT_EQ(totals.text_bytes, 4u);

  document_.Root().Child(0).Child(0).AttributeAt(1).SetValue("a longer value");
  EXPECT_EQ(document_.GetTotals().value_bytes, 1u + 14 + 7 + 1);
  document_.Root().Child(0).Child(0).AttributeAt(1).SetValue("");
  EXPECT_EQ(document_.GetTotals().value_bytes, 1u + 0 + 7 + 1);
}

// Nodes of different kinds share their record's fields; each kind must show only its own.
TEST(DocumentKinds, EachKindShowsOnlyItsOwnParts) {
  DocumentBuilder builder;
  auto s = [&](std::string_view text) { return builder.Store(text); };
  builder.AddDocumentType(s("CONFIG"), s("CONFIG [ <!ENTITY e \"x\"> ]"));
  builder.OpenElement(s("CONFIG"));
  builder.AddAttribute(s("a"), s("1"));
  builder.AddText(s("some text"));
  builder.AddComment(s(" note "));
  builder.AddProcessingInstruction(s("target"), s("data here"));
  builder.AddCData(s("raw <text>"));
  builder.CloseElement();
  Document document = builder.Finish();

  struct Expected {
    NodeKind kind;
    std::string_view name;
    std::string_view text;
    std::size_t attributes;
  };
  const Expected expected[] = {
      {NodeKind::kText, "#text", "some text", 0},
      {NodeKind::kComment, "#comment", " note ", 0},
      {NodeKind::kProcessingInstruction, "target", "data here", 0},
      {NodeKind::kCData, "#cdata-section", "raw <text>", 0},
  };
  Node root = document.Root();
  EXPECT_EQ(root.NodeName(), "CONFIG");
  EXPECT_EQ(root.Text(), "");
  EXPECT_EQ(root.AttributeCount(), 1u);
  ASSERT_EQ(root.ChildCount(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    Node child = root.Child(i);
    EXPECT_EQ(child.Kind(), expected[i].kind);
    EXPECT_EQ(child.NodeName(), expected[i].name);
    EXPECT_EQ(child.Text(), expected[i].text);
    EXPECT_EQ(child.AttributeCount(), expected[i].attributes);
    EXPECT_FALSE(child.AttributeAt(0));
    EXPECT_EQ(child.ChildCount(), 0u);
  }
  Node doctype = document.AsNode().Child(0);
  EXPECT_EQ(doctype.Kind(), NodeKind::kDocumentType);
  EXPECT_EQ(doctype.NodeName(), "CONFIG");
  EXPECT_EQ(doctype.Text(), "CONFIG [ <!ENTITY e \"x\"> ]");
  EXPECT_EQ(doctype.AttributeCount(), 0u);
}

// Writes the tree as "name(child,child)" through the public handles only.
std::string Outline(Node node) {
  std::string out(node.NodeName());
  if (node.ChildCount() == 0) return out;
  out += '(';
  for (std::size_t i = 0; i < node.ChildCount(); ++i) {
    if (i != 0) out += ',';
    out += Outline(node.Child(i));
  }
  return out + ')';
}

// Siblings that come before, between and after nested elements, at several depths, and
// elements left open at the end, all keep their place and their parent.
TEST(DocumentShape, ChildrenKeepFileOrderAroundNestedElements) {
  DocumentBuilder builder;
  auto open = [&](std::string_view name) { builder.OpenElement(builder.Store(name)); };
  auto leaf = [&](std::string_view name) {
    open(name);
    builder.CloseElement();
  };
  builder.AddComment(builder.Store("top"));
  open("r");
  leaf("a");
  open("b");
  leaf("b1");
  open("b2");
  leaf("b21");
  builder.CloseElement();
  leaf("b3");
  builder.CloseElement();
  leaf("c");
  open("d");
  open("d1");
  leaf("d11");  // d1, d and r are left open: finishing closes them
  Document document = builder.Finish();
  EXPECT_EQ(Outline(document.AsNode()), "#document(#comment,r(a,b(b1,b2(b21),b3),c,d(d1(d11))))");
}

}  // namespace
}  // namespace orva::xml
