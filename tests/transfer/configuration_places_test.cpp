// Taking the seven values out of a document and putting them in, on trees built without a file,
// so the places are tested apart from the reader and the writer.
#include "configuration_places.h"
#include "table_values.h"
#include "test_tree.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace orva {
namespace {

using test::Build;
using test::E;
using test::T;
using test::Tree;

// A custom data item as the IDE writes it.
Tree Item(std::string tag, std::string name, std::string value) {
  // The order of the two attributes matters. A place finds its item by a match on any attribute
  // but takes the value from the second one, so Name has to come before Value for a normal item.
  // Cases that need another order or another number of attributes build the item with E directly.
  return E(std::move(tag), {{"Name", std::move(name)}, {"Value", std::move(value)}});
}
// A compiler-option group holding one leaf with a Value attribute.
Tree Group(std::string group, std::string leaf, std::string value) {
  // The value sits in the leaf's single attribute, not in its text, and the group itself carries
  // no attributes. A leaf built without that attribute is how the cases show a place that is found
  // but holds nothing.
  return E(std::move(group), {E(std::move(leaf), {{"Value", std::move(value)}})});
}

// The tree in one line, <name a="v">children</name>, unescaped: enough to see every value and
// that nothing was added or removed.
std::string Dump(xml::Node node) {
  // Text comes back bare, without a tag, so stray text between items stays visible in the dump.
  // Any other kind of node is dumped as an element, which suits these trees because they are built
  // from elements and text alone.
  if (node.Kind() == xml::NodeKind::kText) return std::string(node.Text());
  std::string text = "<" + std::string(node.NodeName());
  // Attributes are listed in the order they were built, so a value written to the wrong position,
  // or an attribute appended at the end, changes the dump.
  for (std::size_t i = 0; i < node.AttributeCount(); ++i) {
    xml::Attribute attribute = node.AttributeAt(i);
    text += " " + std::string(attribute.Name()) + "=\"" + std::string(attribute.Value()) + "\"";
  }
  // A childless element closes itself. An element that was too short for its place therefore shows
  // as <Filename/>, while one holding the empty text shows as <Filename Value=""/>, and the two
  // cannot be confused.
  if (node.ChildCount() == 0) return text + "/>";
  text += ">";
  // Children are dumped depth first in document order, so a moved, added or lost node anywhere
  // below this one changes the resulting string.
  for (std::size_t i = 0; i < node.ChildCount(); ++i) text += Dump(node.Child(i));
  return text + "</" + std::string(node.NodeName()) + ">";
}

using test::TableValues;
using test::TableWith;
using test::Values;

// Holds the places of the last four rows, in row order: Filename, Libraries, TargetCPU and
// CustomOptions. The read cases repeat these four values in their expected arrays, so a change
// here has to be made there too.
Tree CompleteCompilerOptions() {
  return E("CompilerOptions",
           {Group("Target", "Filename", "libapp.so"), Group("SearchPaths", "Libraries", "/ndk/lib"),
            Group("CodeGeneration", "TargetCPU", "arm"), Group("Other", "CustomOptions", "-Xd")});
}

// Takes the items as a list so a case can leave some out, repeat a name or mix in text, which is
// what the lookup rules for items are tested with.
Tree CustomData(std::vector<Tree> items) { return E("CustomData", std::move(items)); }

// Varies the first three rows and keeps the other four fixed. A read case built this way expects
// "libapp.so", "/ndk/lib", "arm", "-Xd" at the end whatever items it passes. The write cases use
// it as well, where those four old values are replaced.
Tree ProjectWith(std::vector<Tree> items) {
  return E("CONFIG",
           {E("ProjectOptions", {CustomData(std::move(items))}), CompleteCompilerOptions()});
}

// ---------------------------------------------------------------------------------------------
// Reading

struct ReadCase {
  // Also becomes the last part of the test's name through the lambda at the end of the suite, so
  // it must be unique within the suite and made of letters, digits and underscores.
  const char* name;
  // Failures name the case instead of dumping its bytes.
  friend void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }
  // The single top-level element of the document, so the places are searched from here down.
  Tree tree;
  // One text per row in table order. An empty text stands both for a missing place and for a place
  // whose value is empty; telling these two apart is left to the held-place cases further down.
  Values expected;
};

// Has no state of its own. Each case builds its document and table afresh, so no case depends on
// what another one left behind.
class TakeConfigurationTest : public ::testing::TestWithParam<ReadCase> {};

// Runs once per read case and checks two things: the values the document gives, and that the keys
// of the table survive the filling.
TEST_P(TakeConfigurationTest, FillsFoundRowsAndEmptiesTheOthers) {
  xml::Document document = Build({GetParam().tree});
  // Old values everywhere, so a row whose place is missing shows that it was emptied.
  ConfigurationTable table = TableWith({"old1", "old2", "old3", "old4", "old5", "old6", "old7"});
  // Taking replaces the whole table rather than merging into it. With NoSdkPathItem, for example,
  // row 3 goes from "old3" to the empty text although the document says nothing about it.
  TakeConfiguration(document, table);
  EXPECT_EQ(TableValues(table), GetParam().expected);
  // Only the values may change. A key that was overwritten with an item's or element's name would
  // go unnoticed in the comparison of values above.
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    EXPECT_EQ(table.Key(row), kConfigurationKeys[EntryIndex(row)]);
  }
}

// The items of the first three rows, in row order, so index 0 fills row 1. Cases pick from them by
// index to leave one out or change their order, and each value differs, so a value landing in the
// wrong row shows.
const Tree kFullItems[] = {
    Item("Item0", "BuildSystem", "Gradle"),
    Item("Item1", "NdkPath", "/opt/ndk"),
    Item("Item2", "SdkPath", "/opt/sdk"),
};

// Together the cases fix which match wins at each level: the first ProjectOptions, its last
// CustomData and the last matching item there; the first CompilerOptions, the last group of a name
// and the last leaf in it. A search that fails at one level does not go back to an earlier
// candidate. In ItemFoundThroughItsSecondAttribute, Item1 matches on Name="BuildSystem", which is
// itself the second attribute, so row 1 reads "BuildSystem" and not "Ant".
INSTANTIATE_TEST_SUITE_P(
    Places, TakeConfigurationTest,
    ::testing::Values(
        ReadCase{"AllPlaces",
                 ProjectWith({kFullItems[0], kFullItems[1], kFullItems[2]}),
                 {"Gradle", "/opt/ndk", "/opt/sdk", "libapp.so", "/ndk/lib", "arm", "-Xd"}},
        ReadCase{"RootMayBearAnyName",
                 E("Anything", {E("ProjectOptions", {CustomData({kFullItems[1]})}),
                                E("CompilerOptions", {Group("Other", "CustomOptions", "-O2")})}),
                 {"", "/opt/ndk", "", "", "", "", "-O2"}},
        ReadCase{"NoneOfThePlaces",
                 E("CONFIG", {E("Other", {E("Item", {{"Name", "BuildSystem"}, {"Value", "x"}})})}),
                 {"", "", "", "", "", "", ""}},
        ReadCase{"EmptyRootElement", E("CONFIG"), {"", "", "", "", "", "", ""}},
        ReadCase{"CompilerOptionsWithoutProjectOptions",
                 E("CONFIG", {CompleteCompilerOptions()}),
                 {"", "", "", "libapp.so", "/ndk/lib", "arm", "-Xd"}},
        ReadCase{"ProjectOptionsWithoutCompilerOptions",
                 E("CONFIG", {E("ProjectOptions",
                                {CustomData({kFullItems[0], kFullItems[1], kFullItems[2]})})}),
                 {"Gradle", "/opt/ndk", "/opt/sdk", "", "", "", ""}},
        ReadCase{"NoSdkPathItem",
                 ProjectWith({kFullItems[0], kFullItems[1]}),
                 {"Gradle", "/opt/ndk", "", "libapp.so", "/ndk/lib", "arm", "-Xd"}},
        // Only the first ProjectOptions is searched, even when only the second has CustomData.
        ReadCase{"FirstProjectOptionsOnly",
                 E("CONFIG", {E("ProjectOptions", {E("General")}),
                              E("ProjectOptions", {CustomData({kFullItems[0]})})}),
                 {"", "", "", "", "", "", ""}},
        ReadCase{"LastCustomDataOnly",
                 E("CONFIG", {E("ProjectOptions",
                                {CustomData({kFullItems[0], kFullItems[1], kFullItems[2]}),
                                 E("General"), CustomData({Item("Item0", "NdkPath", "/last")})})}),
                 {"", "/last", "", "", "", "", ""}},
        ReadCase{"LaterOfTwoItemsWins",
                 ProjectWith({Item("Item0", "NdkPath", "/first"), kFullItems[0],
                              Item("Item2", "NdkPath", "/second")}),
                 {"Gradle", "/second", "", "libapp.so", "/ndk/lib", "arm", "-Xd"}},
        // Unlike the groups under it, CompilerOptions is the first of its name.
        ReadCase{"FirstCompilerOptionsOnly",
                 E("CONFIG", {E("CompilerOptions", {Group("Target", "Filename", "first.so"),
                                                    Group("Other", "CustomOptions", "-first")}),
                              E("CompilerOptions", {Group("Target", "Filename", "second.so"),
                                                    Group("SearchPaths", "Libraries", "/lib2"),
                                                    Group("Other", "CustomOptions", "-second")})}),
                 {"", "", "", "first.so", "", "", "-first"}},
        // Filename is looked for in the last Target only; the first one's is not used.
        ReadCase{"LastTargetOnly",
                 E("CONFIG", {E("CompilerOptions", {Group("Target", "Filename", "first.so"),
                                                    E("Target", {E("Other")})})}),
                 {"", "", "", "", "", "", ""}},
        ReadCase{"LastLeafOfLastGroup",
                 E("CONFIG",
                   {E("CompilerOptions", {Group("Target", "Filename", "first.so"),
                                          E("Target", {E("Filename", {{"Value", "a.so"}}),
                                                       E("Filename", {{"Value", "b.so"}})})})}),
                 {"", "", "", "b.so", "", "", ""}},
        // The item is recognised by any attribute; its value is still its second attribute.
        ReadCase{"ItemFoundThroughItsSecondAttribute",
                 ProjectWith({E("Item0", {{"Value", "/opt/ndk"}, {"Name", "NdkPath"}}),
                              E("Item1", {{"Kind", "k"}, {"Name", "BuildSystem"}, {"V", "Ant"}}),
                              E("Item2", {{"Name", "SdkPath"}, {"Value", "/sdk"}, {"X", "y"}})}),
                 {"BuildSystem", "NdkPath", "/sdk", "libapp.so", "/ndk/lib", "arm", "-Xd"}},
        // Elements and attribute values are matched whole and with their case.
        ReadCase{
            "NamesAndKeysAreCaseSensitive",
            E("CONFIG", {E("ProjectOptions", {CustomData({Item("Item0", "buildsystem", "Gradle"),
                                                          Item("Item1", "NdkPath ", "/opt/ndk")})}),
                         E("compileroptions", {Group("Target", "Filename", "x")})}),
            {"", "", "", "", "", "", ""}},
        // Only the CompilerOptions right under the root counts, not those of build modes.
        ReadCase{"NestedCompilerOptionsIgnored",
                 E("CONFIG", {E("ProjectOptions",
                                {E("BuildModes", {E("Item2", {CompleteCompilerOptions()})})})}),
                 {"", "", "", "", "", "", ""}},
        ReadCase{"TextAmongItemsIsPassedOver",
                 ProjectWith({T("NdkPath"), kFullItems[1], T("stray")}),
                 {"", "/opt/ndk", "", "libapp.so", "/ndk/lib", "arm", "-Xd"}},
        // A found element without the attribute its place needs holds no value: the row stays
        // empty, and an earlier item with the same key is not used instead.
        ReadCase{"ElementsTooShortForTheirPlace",
                 E("CONFIG", {E("ProjectOptions",
                                {CustomData({kFullItems[1], E("Item1", {{"Name", "NdkPath"}}),
                                             E("Item2", {{"Name", "SdkPath"}}), kFullItems[0]})}),
                              E("CompilerOptions", {E("Target", {E("Filename")}),
                                                    Group("CodeGeneration", "TargetCPU", "arm")})}),
                 {"Gradle", "", "", "", "", "arm", ""}},
        ReadCase{"ValuesReadExactly",
                 ProjectWith({Item("Item0", "BuildSystem", " Ant "),
                              Item("Item1", "NdkPath", "C:\\a=b\\ndk"),
                              Item("Item2", "SdkPath", "/home/\xC5\x81ukasz/\xE4\xB8\xAD")}),
                 {" Ant ", "C:\\a=b\\ndk", "/home/\xC5\x81ukasz/\xE4\xB8\xAD", "libapp.so",
                  "/ndk/lib", "arm", "-Xd"}},
        ReadCase{"LineFeedInValue",
                 E("CONFIG",
                   {E("CompilerOptions", {Group("Other", "CustomOptions", "-FcUTF8\n-dDEBUG=1")})}),
                 {"", "", "", "", "", "", "-FcUTF8\n-dDEBUG=1"}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// Which places a document holds: a place that holds the empty text is held, an element without
// the attribute its place needs is not.
struct HeldCase {
  // Follows the same naming rules as in the read cases, since it ends up in the test's name too.
  const char* name;
  friend void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }
  Tree tree;
  // The leftmost digit is the first row. "0100100" therefore means that NdkPath in row 2 and
  // Libraries in row 5 are held and the other five are not.
  const char* held;  // one digit per row, 1 for held
};

// Separate from the read fixture because reading alone cannot tell an empty value from a missing
// place, and these cases are about that difference.
class FindHeldPlacesTest : public ::testing::TestWithParam<HeldCase> {};

// No table is involved here: whether a place is held depends on the document alone.
TEST_P(FindHeldPlacesTest, HeldExactlyWhereAValueIsRead) {
  xml::Document document = Build({GetParam().tree});
  const HeldPlaces held = FindHeldPlaces(document);
  std::string digits;
  // The answers are gathered into one string so that a failure shows the whole pattern at once
  // instead of a single row.
  for (int row = kFirstRow; row <= kLastRow; ++row) digits += held.Holds(row) ? '1' : '0';
  EXPECT_EQ(digits, GetParam().held);
  // Compares against the digits just found, not the expected ones, so it checks that Any and Holds
  // agree even when the line above has failed. The literal needs one zero per row; with another
  // number of rows the comparison would no longer mean "none held".
  EXPECT_EQ(held.Any(), digits != "0000000");
}

// The last case traces to "1000010": BuildSystem has both attributes, so row 1 is held. The first
// NdkPath item is complete, but the later one replaces it and has no second attribute, so row 2 is
// not. SdkPath and Filename are too short as well, TargetCPU holds "arm" in row 6, and Libraries
// and CustomOptions are absent.
INSTANTIATE_TEST_SUITE_P(
    Places, FindHeldPlacesTest,
    ::testing::Values(
        HeldCase{"AllPlaces", ProjectWith({kFullItems[0], kFullItems[1], kFullItems[2]}),
                 "1111111"},
        HeldCase{"EmptyValuesAreHeld",
                 E("CONFIG", {E("ProjectOptions", {CustomData({Item("Item0", "NdkPath", "")})}),
                              E("CompilerOptions", {Group("SearchPaths", "Libraries", "")})}),
                 "0100100"},
        HeldCase{"NoneOfThePlaces",
                 E("CONFIG", {E("Other", {E("Item", {{"Name", "BuildSystem"}, {"Value", "x"}})})}),
                 "0000000"},
        HeldCase{"EmptyRootElement", E("CONFIG"), "0000000"},
        HeldCase{"CompilerOptionsOnly", E("CONFIG", {CompleteCompilerOptions()}), "0001111"},
        HeldCase{"NoSdkPathItem", ProjectWith({kFullItems[0], kFullItems[1]}), "1101111"},
        // The later item with the key is the place; one attribute is too few for it.
        HeldCase{"ElementsTooShortForTheirPlace",
                 E("CONFIG", {E("ProjectOptions",
                                {CustomData({kFullItems[1], E("Item1", {{"Name", "NdkPath"}}),
                                             E("Item2", {{"Name", "SdkPath"}}), kFullItems[0]})}),
                              E("CompilerOptions", {E("Target", {E("Filename")}),
                                                    Group("CodeGeneration", "TargetCPU", "arm")})}),
                 "1000010"}),
    [](const ::testing::TestParamInfo<HeldCase>& info) { return std::string(info.param.name); });

// A builder finished without a node gives a document that has no root element, unlike
// EmptyRootElement, where the root exists and is merely empty. The search has to stop before it
// asks for the root's children.
TEST(ConfigurationPlacesTest, NoPlaceIsHeldWithoutADocumentRoot) {
  xml::Document document = xml::DocumentBuilder().Finish();
  EXPECT_FALSE(FindHeldPlaces(document).Any());
}

// ---------------------------------------------------------------------------------------------
// Writing

// The demo project the write cases start from, and its one-line dump.
Tree Demo() {
  // Holds a place for each row plus the MinSdk and Support items. MinSdk starts at "15", which is
  // neither "14" nor "18", so a write to it shows in either branch of the build system rule.
  // Support starts as "True", so it visibly changes only when the rule writes "False".
  return E("CONFIG",
           {E("ProjectOptions",
              {CustomData({Item("Item0", "BuildSystem", "Gradle"), Item("Item1", "MinSdk", "15"),
                           Item("Item2", "NdkPath", "old-ndk"), Item("Item3", "SdkPath", "old-sdk"),
                           Item("Item4", "Support", "True")})}),
            E("CompilerOptions",
              {Group("Target", "Filename", "old.so"), Group("SearchPaths", "Libraries", "old-lib"),
               Group("CodeGeneration", "TargetCPU", "old-cpu"),
               Group("Other", "CustomOptions", "old-opt")})});
}

// In row order. The build system is not "Ant", so a case that uses these values unchanged expects
// "18" and "True" wherever the MinSdk and Support items can be written.
const Values kNewValues = {"Gradle", "/ndk", "/sdk", "new.so", "/lib", "arm", "-O2"};

// The dump of Demo after a write. The three parameters are the parts the build system rule
// affects; the other six values are spelled out from kNewValues and have to change along with it.
std::string DemoDump(const std::string& build_system, const std::string& min_sdk,
                     const std::string& support) {
  // The items keep Demo's order and their Name attributes, so the text also proves that writing a
  // value left the name next to it alone.
  return "<CONFIG><ProjectOptions><CustomData>"
         "<Item0 Name=\"BuildSystem\" Value=\"" +
         build_system +
         "\"/>"
         "<Item1 Name=\"MinSdk\" Value=\"" +
         min_sdk +
         "\"/>"
         "<Item2 Name=\"NdkPath\" Value=\"/ndk\"/>"
         "<Item3 Name=\"SdkPath\" Value=\"/sdk\"/>"
         "<Item4 Name=\"Support\" Value=\"" +
         support +
         "\"/>"
         "</CustomData></ProjectOptions><CompilerOptions>"
         "<Target><Filename Value=\"new.so\"/></Target>"
         "<SearchPaths><Libraries Value=\"/lib\"/></SearchPaths>"
         "<CodeGeneration><TargetCPU Value=\"arm\"/></CodeGeneration>"
         "<Other><CustomOptions Value=\"-O2\"/></Other>"
         "</CompilerOptions></CONFIG>";
}

// The dump of a CompilerOptions that has all four groups with their leaves, after kNewValues was
// written. The old values do not matter, so cases with different starting trees share it. It is a
// character array, which is why the cases begin their joined text with a std::string: two plain
// literals cannot be added.
const char kNewCompilerOptions[] =
    "<CompilerOptions><Target><Filename Value=\"new.so\"/></Target>"
    "<SearchPaths><Libraries Value=\"/lib\"/></SearchPaths>"
    "<CodeGeneration><TargetCPU Value=\"arm\"/></CodeGeneration>"
    "<Other><CustomOptions Value=\"-O2\"/></Other></CompilerOptions>";

// Pairs a starting tree and a table with the complete result, so a case states what stays as well
// as what changes.
struct WriteCase {
  const char* name;
  friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
  Tree tree;
  // The table to write, in row order. A row whose place the tree lacks is dropped without an
  // error: in ValuesWrittenExactly "Gradle" has no item to go to and appears nowhere in the
  // result.
  Values values;
  // The dump of the whole document and not just of the written places, so an unwanted change
  // elsewhere fails the case.
  std::string expected;
};

// Serves two suites below, BuildSystemRule and Places. Their prefixes must differ, because both
// run the same test body and the prefix keeps the full test names apart.
class PutConfigurationTest : public ::testing::TestWithParam<WriteCase> {};

// Writing never creates what it needs: a missing item, group or attribute stays missing.
TEST_P(PutConfigurationTest, SetsOnlyTheFoundAttributes) {
  xml::Document document = Build({GetParam().tree});
  // The document is changed in place, so the dump below shows the very tree that was built above.
  PutConfiguration(document, TableWith(GetParam().values));
  EXPECT_EQ(Dump(document.Root()), GetParam().expected);
}

// Starts from a copy of kNewValues and replaces index 0, which is row 1. The build system is the
// row that decides what MinSdk and Support receive, so it is the one the cases need to vary.
Values WithBuildSystem(std::string build_system) {
  Values values = kNewValues;
  values[0] = std::move(build_system);
  return values;
}

// The rule compares the whole text with its case. Exactly "Ant" turns MinSdk from "15" into "14"
// and Support from "True" into "False". Each other text, including "ant", "Ant " and the empty
// one, gives "18" and "True". The build system itself is written as given, spaces included.
INSTANTIATE_TEST_SUITE_P(
    BuildSystemRule, PutConfigurationTest,
    ::testing::Values(
        WriteCase{"Ant", Demo(), WithBuildSystem("Ant"), DemoDump("Ant", "14", "False")},
        WriteCase{"OtherBuildSystem", Demo(), WithBuildSystem("Gradle"),
                  DemoDump("Gradle", "18", "True")},
        WriteCase{"LowerCaseAnt", Demo(), WithBuildSystem("ant"), DemoDump("ant", "18", "True")},
        WriteCase{"AntWithTrailingSpace", Demo(), WithBuildSystem("Ant "),
                  DemoDump("Ant ", "18", "True")},
        WriteCase{"AntWithLeadingSpace", Demo(), WithBuildSystem(" Ant"),
                  DemoDump(" Ant", "18", "True")},
        WriteCase{"EmptyBuildSystem", Demo(), WithBuildSystem(""), DemoDump("", "18", "True")}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// The order of writes is part of the result: the rows first, then MinSdk, then Support, each with
// a fresh lookup. In WrittenValueCanBecomeALaterMatch, writing MinSdk before the rows would put
// "18" into Item0 instead. In MinSdkWriteHidesTheSupportMatch, writing Support before MinSdk would
// put "False" into Item1, where "14" then replaces it, and Item0 would keep "True".
INSTANTIATE_TEST_SUITE_P(
    Places, PutConfigurationTest,
    ::testing::Values(
        // The rule follows the table, not the document.
        WriteCase{"AntWithoutBuildSystemItem",
                  ProjectWith({Item("Item0", "MinSdk", "15"), Item("Item1", "Support", "True")}),
                  WithBuildSystem("Ant"),
                  std::string("<CONFIG><ProjectOptions><CustomData>"
                              "<Item0 Name=\"MinSdk\" Value=\"14\"/>"
                              "<Item1 Name=\"Support\" Value=\"False\"/>"
                              "</CustomData></ProjectOptions>") +
                      kNewCompilerOptions + "</CONFIG>"},
        WriteCase{"NoCustomData",
                  E("CONFIG", {E("ProjectOptions", {E("General")}),
                               E("CompilerOptions", {Group("Target", "Filename", "old.so"),
                                                     Group("SearchPaths", "Libraries", "old-lib"),
                                                     Group("CodeGeneration", "TargetCPU", "x"),
                                                     Group("Other", "CustomOptions", "y")})}),
                  WithBuildSystem("Ant"),
                  std::string("<CONFIG><ProjectOptions><General/></ProjectOptions>") +
                      kNewCompilerOptions + "</CONFIG>"},
        // A CustomData right under the root is not the project's.
        WriteCase{"NoProjectOptions",
                  E("CONFIG",
                    {CustomData({Item("Item0", "MinSdk", "15"), Item("Item1", "NdkPath", "old")})}),
                  kNewValues,
                  "<CONFIG><CustomData><Item0 Name=\"MinSdk\" Value=\"15\"/>"
                  "<Item1 Name=\"NdkPath\" Value=\"old\"/></CustomData></CONFIG>"},
        WriteCase{"NoCompilerOptions",
                  E("CONFIG", {E("ProjectOptions", {CustomData({Item("Item0", "SdkPath", "old"),
                                                                Item("Item1", "MinSdk", "9")})}),
                               Group("Target", "Filename", "old.so")}),
                  kNewValues,
                  "<CONFIG><ProjectOptions><CustomData><Item0 Name=\"SdkPath\" Value=\"/sdk\"/>"
                  "<Item1 Name=\"MinSdk\" Value=\"18\"/></CustomData></ProjectOptions>"
                  "<Target><Filename Value=\"old.so\"/></Target></CONFIG>"},
        WriteCase{"FirstOfTwoCompilerOptions",
                  E("CONFIG", {E("CompilerOptions", {Group("Target", "Filename", "first.so")}),
                               E("CompilerOptions", {Group("Target", "Filename", "second.so"),
                                                     Group("SearchPaths", "Libraries", "old")})}),
                  kNewValues,
                  "<CONFIG><CompilerOptions><Target><Filename Value=\"new.so\"/></Target>"
                  "</CompilerOptions><CompilerOptions><Target><Filename Value=\"second.so\"/>"
                  "</Target><SearchPaths><Libraries Value=\"old\"/></SearchPaths>"
                  "</CompilerOptions></CONFIG>"},
        WriteCase{"TargetMissingSearchPathsPresent",
                  E("CONFIG", {E("CompilerOptions", {Group("SearchPaths", "Libraries", "old"),
                                                     Group("Other", "Filename", "old.so")})}),
                  kNewValues,
                  "<CONFIG><CompilerOptions><SearchPaths><Libraries Value=\"/lib\"/></SearchPaths>"
                  "<Other><Filename Value=\"old.so\"/></Other></CompilerOptions></CONFIG>"},
        // The last CustomData takes writes 1 to 3 and the MinSdk/Support rule alike.
        WriteCase{
            "LastOfTwoCustomData",
            E("CONFIG",
              {E("ProjectOptions",
                 {CustomData({Item("Item0", "NdkPath", "first"), Item("Item1", "MinSdk", "15"),
                              Item("Item2", "Support", "True")}),
                  CustomData({Item("Item0", "NdkPath", "second"), Item("Item1", "MinSdk", "16"),
                              Item("Item2", "Support", "True")})})}),
            WithBuildSystem("Ant"),
            "<CONFIG><ProjectOptions><CustomData><Item0 Name=\"NdkPath\" Value=\"first\"/>"
            "<Item1 Name=\"MinSdk\" Value=\"15\"/><Item2 Name=\"Support\" Value=\"True\"/>"
            "</CustomData><CustomData><Item0 Name=\"NdkPath\" Value=\"/ndk\"/>"
            "<Item1 Name=\"MinSdk\" Value=\"14\"/><Item2 Name=\"Support\" Value=\"False\"/>"
            "</CustomData></ProjectOptions></CONFIG>"},
        WriteCase{"LaterOfTwoMinSdkItems",
                  E("CONFIG", {E("ProjectOptions", {CustomData({Item("Item0", "MinSdk", "15"),
                                                                Item("Item1", "MinSdk", "16")})})}),
                  kNewValues,
                  "<CONFIG><ProjectOptions><CustomData><Item0 Name=\"MinSdk\" Value=\"15\"/>"
                  "<Item1 Name=\"MinSdk\" Value=\"18\"/></CustomData></ProjectOptions></CONFIG>"},
        WriteCase{
            "AntWithoutMinSdkItem",
            E("CONFIG", {E("ProjectOptions", {CustomData({Item("Item0", "Support", "True")})})}),
            WithBuildSystem("Ant"),
            "<CONFIG><ProjectOptions><CustomData><Item0 Name=\"Support\" Value=\"False\"/>"
            "</CustomData></ProjectOptions></CONFIG>"},
        // Found elements without the attribute their place needs are left alone, not extended.
        WriteCase{"ElementsTooShortForTheirPlace",
                  E("CONFIG", {E("ProjectOptions", {CustomData({E("Item0", {{"Name", "MinSdk"}}),
                                                                E("Item1", {{"Name", "NdkPath"}}),
                                                                Item("Item2", "SdkPath", "old")})}),
                               E("CompilerOptions", {E("Target", {E("Filename")}),
                                                     Group("Other", "CustomOptions", "old")})}),
                  kNewValues,
                  "<CONFIG><ProjectOptions><CustomData><Item0 Name=\"MinSdk\"/>"
                  "<Item1 Name=\"NdkPath\"/><Item2 Name=\"SdkPath\" Value=\"/sdk\"/></CustomData>"
                  "</ProjectOptions><CompilerOptions><Target><Filename/></Target>"
                  "<Other><CustomOptions Value=\"-O2\"/></Other></CompilerOptions></CONFIG>"},
        WriteCase{
            "ItemFoundThroughItsFirstAttributeGetsItsSecond",
            E("CONFIG",
              {E("ProjectOptions",
                 {CustomData({E("Item0", {{"Key", "SdkPath"}, {"V", "old"}, {"W", "keep"}})})})}),
            kNewValues,
            "<CONFIG><ProjectOptions><CustomData>"
            "<Item0 Key=\"SdkPath\" V=\"/sdk\" W=\"keep\"/>"
            "</CustomData></ProjectOptions></CONFIG>"},
        // Each write looks its item up again: row 1 naming "MinSdk" makes the later BuildSystem
        // item the last one holding "MinSdk", so it is the one that receives "18".
        WriteCase{
            "WrittenValueCanBecomeALaterMatch",
            E("CONFIG", {E("ProjectOptions", {CustomData({Item("Item0", "MinSdk", "15"),
                                                          Item("Item1", "BuildSystem", "x")})})}),
            WithBuildSystem("MinSdk"),
            "<CONFIG><ProjectOptions><CustomData><Item0 Name=\"MinSdk\" Value=\"15\"/>"
            "<Item1 Name=\"BuildSystem\" Value=\"18\"/></CustomData></ProjectOptions>"
            "</CONFIG>"},
        // The Support lookup comes after write 8: an item that held "Support" only as its MinSdk
        // value no longer holds it, so it keeps "14" and no other item is touched.
        WriteCase{
            "MinSdkWriteHidesTheSupportMatch",
            E("CONFIG", {E("ProjectOptions", {CustomData({Item("Item0", "Support", "True"),
                                                          Item("Item1", "MinSdk", "Support")})})}),
            WithBuildSystem("Ant"),
            "<CONFIG><ProjectOptions><CustomData><Item0 Name=\"Support\" Value=\"False\"/>"
            "<Item1 Name=\"MinSdk\" Value=\"14\"/></CustomData></ProjectOptions></CONFIG>"},
        WriteCase{"ValuesWrittenExactly",
                  E("CONFIG", {E("ProjectOptions", {CustomData({Item("Item0", "NdkPath", "old"),
                                                                Item("Item1", "SdkPath", "old")})}),
                               E("CompilerOptions", {Group("Other", "CustomOptions", "old")})}),
                  {"Gradle", "C:\\a=b", " /\xC5\x81ukasz ", "", "", "", "-a\n-b=c"},
                  "<CONFIG><ProjectOptions><CustomData><Item0 Name=\"NdkPath\" Value=\"C:\\a=b\"/>"
                  "<Item1 Name=\"SdkPath\" Value=\" /\xC5\x81ukasz \"/></CustomData>"
                  "</ProjectOptions><CompilerOptions><Other><CustomOptions Value=\"-a\n-b=c\"/>"
                  "</Other></CompilerOptions></CONFIG>"},
        WriteCase{"EmptyValuesWriteEmptyAttributes",
                  Demo(),
                  {"", "", "", "", "", "", ""},
                  "<CONFIG><ProjectOptions><CustomData>"
                  "<Item0 Name=\"BuildSystem\" Value=\"\"/><Item1 Name=\"MinSdk\" Value=\"18\"/>"
                  "<Item2 Name=\"NdkPath\" Value=\"\"/><Item3 Name=\"SdkPath\" Value=\"\"/>"
                  "<Item4 Name=\"Support\" Value=\"True\"/></CustomData></ProjectOptions>"
                  "<CompilerOptions><Target><Filename Value=\"\"/></Target>"
                  "<SearchPaths><Libraries Value=\"\"/></SearchPaths>"
                  "<CodeGeneration><TargetCPU Value=\"\"/></CodeGeneration>"
                  "<Other><CustomOptions Value=\"\"/></Other></CompilerOptions></CONFIG>"},
        WriteCase{"NoneOfThePlaces", E("CONFIG", {E("Other", {T("text")})}), WithBuildSystem("Ant"),
                  "<CONFIG><Other>text</Other></CONFIG>"}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

// Reading and writing share the places: what is written reads back row for row.
TEST(ConfigurationPlacesTest, WrittenValuesReadBack) {
  // Demo is needed here because it has a place for each row. A row without one would read back
  // empty and the comparison could not hold.
  xml::Document document = Build({Demo()});
  // Values with backslashes, an equals sign, a semicolon and a line feed, none of which may be
  // split or altered on the way. "Ant" also triggers the writes to MinSdk and Support, which are
  // not rows of the table and so must not disturb what is read back.
  const Values values = {"Ant", "C:\\ndk", "C:\\sdk", "a=b.so", "x;y", "aarch64", "-a\n-b"};
  PutConfiguration(document, TableWith(values));
  // A new table, so the values compared below can only have come out of the document.
  ConfigurationTable table;
  TakeConfiguration(document, table);
  EXPECT_EQ(TableValues(table), values);
}

// Tests the lookup itself, below the functions that read, write or report held places.
TEST(ConfigurationPlacesTest, FindPlaceGivesNullForAMissingDocumentRoot) {
  xml::Document document = xml::DocumentBuilder().Finish();
  // The expectation does not end the test when it fails, so the remaining places are still tried
  // and a failure for one of them does not hide the others.
  for (const ConfigurationPlace& place : kRowPlaces) EXPECT_FALSE(FindPlace(document, place));
  // The MinSdk place is looked up through its own constant, so the loop over the row places does
  // not stand in for it.
  EXPECT_FALSE(FindPlace(document, kMinSdkPlace));
}

}  // namespace
}  // namespace orva
