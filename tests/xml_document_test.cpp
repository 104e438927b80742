// The document model and the two lookups, on trees built without a file.
#include "xml_document.h"

#include <gtest/gtest.h>

#include "test_tree.h"

namespace orva::xml {
namespace {

// Builds a new tree before each test, so a value changed in one test cannot reach another. Its
// shape makes wrong lookups visible: root holds two CustomData elements, the second empty, and
// NdkPath stands in the second attribute of one item but the first of the next.
class DocumentTest : public ::testing::Test {
 protected:
  // <root><CustomData><Item a="x" b="NdkPath"/><Item c="NdkPath" d="2"/>text<Item/></CustomData>
  //       <CustomData/></root>
  void SetUp() override {
    using test::E;
    using test::T;
    // Children are numbered 0 and 1 for the items with attributes, 2 for the text and 3 for the
    // bare Item.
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

// Probes the first index past the end: 4 of four children, 2 of two attributes. Even default
// handles answer with a zero count or empty text.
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

// Walks down from the root again after the write, which shows that the value went into the tree
// and not just into the handle.
TEST_F(DocumentTest, SetValueKeepsNameAndPlace) {
  Attribute value = document_.Root().Child(0).Child(1).AttributeAt(0);
  value.SetValue("changed");
  EXPECT_EQ(document_.Root().Child(0).Child(1).AttributeAt(0).Name(), "c");
  EXPECT_EQ(document_.Root().Child(0).Child(1).AttributeAt(0).Value(), "changed");
  EXPECT_EQ(document_.Root().Child(0).Child(1).AttributeAt(1).Value(), "2");
}

// Names match by exact case, and -1 stands for no match, no children and a null parent alike.
TEST_F(DocumentTest, FindChildIndexGivesTheLastMatch) {
  EXPECT_EQ(FindChildIndex(document_.Root(), "CustomData"), 1);
  EXPECT_EQ(FindChildIndex(document_.Root(), "customdata"), -1);
  EXPECT_EQ(FindChildIndex(document_.Root().Child(1), "Item"), -1);  // no children
  EXPECT_EQ(FindChildIndex(Node(), "CustomData"), -1);
  // The index counts every child, the text node among the items included.
  EXPECT_EQ(FindChildIndex(document_.Root().Child(0), "Item"), 3);
  EXPECT_EQ(FindChildIndex(document_.Root().Child(0), "#text"), 2);
}

// Matching looks at values in every attribute position, and a trailing space or different case is
// enough to miss.
TEST_F(DocumentTest, FindItemIndexMatchesAnyAttributeWholeValues) {
  Node data = document_.Root().Child(0);
  EXPECT_EQ(FindItemIndex(data, "NdkPath"), 1);  // both items hold it; the later one counts
  EXPECT_EQ(FindItemIndex(data, "x"), 0);
  EXPECT_EQ(FindItemIndex(data, "NdkPath "), -1);
  EXPECT_EQ(FindItemIndex(data, "ndkpath"), -1);
  EXPECT_EQ(FindItemIndex(data, "text"), -1);  // a text node holds no match
  EXPECT_EQ(FindItemIndex(Node(), "x"), -1);
}

}  // namespace
}  // namespace orva::xml
