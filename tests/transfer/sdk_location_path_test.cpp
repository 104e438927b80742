// Where a demo's local.properties is, by the name rules of both platforms, on every platform.
#include "sdk_location_path.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace orva::sdk_location {
namespace {

// One row of a test table: project_file goes in, and expected must match the result byte for byte.
// All four suites below share the type, and their rows are compared as plain strings, so none of
// the folders named has to exist.
struct PathCase {
  // CaseName makes this part of the test's name, so within one suite it must be unique and hold
  // just ASCII letters, digits or underscores, or GoogleTest refuses it.
  const char* name;
  // Failures name the case instead of dumping its bytes.
  friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }
  std::string project_file;
  // Rows are filled by position and both paths are strings, so swapping the two would still
  // compile.
  std::string expected;
};

// Passed as the last argument of each instantiation; without it GoogleTest would number the cases,
// and adding a row in the middle would rename those after it.
std::string CaseName(const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; }

class PosixSdkLocationPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PosixSdkLocationPathTest, OneFolderAboveTheProjectFolder) {
  EXPECT_EQ(posix::SdkLocationFilePath(GetParam().project_file), GetParam().expected);
}

// The name is cut at its last slash and "/../local.properties" is added. "/a//b.lpi" leaves "/a/",
// hence the doubled slash in the result; "/demo.lpi" leaves nothing, so it gives the same path as
// "demo.lpi".
INSTANTIATE_TEST_SUITE_P(
    Names, PosixSdkLocationPathTest,
    ::testing::Values(
        PathCase{"Typical", "/home/dev/demos/app/app.lpi",
                 "/home/dev/demos/app/../local.properties"},
        PathCase{"AtTheRoot", "/demo.lpi", "/../local.properties"},
        PathCase{"RelativeWithFolder", "demos/app.lpi", "demos/../local.properties"},
        // No folder part at all: the path starts at the root, which is why callers pass full names.
        PathCase{"NoSeparator", "demo.lpi", "/../local.properties"},
        PathCase{"BackslashAndColonAreOrdinary", "/a\\b:c/d.lpi", "/a\\b:c/../local.properties"},
        PathCase{"DoubledSeparatorKeptBeforeTheLast", "/a//b.lpi", "/a//../local.properties"},
        PathCase{"NonAscii", "/home/\xC5\x81/app.lpi", "/home/\xC5\x81/../local.properties"}),
    CaseName);

// Has its own fixture type so that both platforms can use the prefix "Names" and the same case
// names without a clash.
class WindowsSdkLocationPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(WindowsSdkLocationPathTest, OneFolderAboveTheProjectFolder) {
  EXPECT_EQ(windows::SdkLocationFilePath(GetParam().project_file), GetParam().expected);
}

// Here the last separator is dropped only when an ordinary character stands before it.
// "C:\demos\app\app.lpi" leaves "C:\demos\app", but "C:\a\\b.lpi" leaves "C:\a\\" with both
// separators, and the added "\..\local.properties" makes three in a row. A colon also ends the
// folder part and is kept.
INSTANTIATE_TEST_SUITE_P(
    Names, WindowsSdkLocationPathTest,
    ::testing::Values(
        PathCase{"Typical", R"(C:\demos\app\app.lpi)", R"(C:\demos\app\..\local.properties)"},
        // The drive root keeps its separator: two backslashes in a row before the dots.
        PathCase{"DriveRoot", R"(C:\demo.lpi)", R"(C:\\..\local.properties)"},
        PathCase{"DriveRelative", R"(C:demo.lpi)", R"(C:\..\local.properties)"},
        PathCase{"NetworkShare", R"(\\server\share\p.lpi)",
                 R"(\\server\share\..\local.properties)"},
        PathCase{"NoSeparator", "demo.lpi", R"(\..\local.properties)"},
        PathCase{"SeparatorIsFirst", R"(\demo.lpi)", R"(\\..\local.properties)"},
        PathCase{"ForwardSlashes", "C:/demos/app.lpi", R"(C:/demos\..\local.properties)"},
        PathCase{"SeparatorAfterSeparator", R"(C:\a\\b.lpi)", R"(C:\a\\\..\local.properties)"},
        PathCase{"SlashAfterBackslash", R"(C:\a\/b.lpi)", R"(C:\a\/\..\local.properties)"},
        PathCase{"SlashAtDriveRoot", "C:/demo.lpi", R"(C:/\..\local.properties)"},
        PathCase{"SlashIsFirst", "/demo.lpi", R"(/\..\local.properties)"},
        PathCase{"ColonInsideName", R"(C:\a\b:c.lpi)", R"(C:\a\b:\..\local.properties)"}),
    CaseName);

// The name shown for local.properties: the same file, without the ".." where taking it out
// names the same file. On POSIX the kernel takes ".." after a link in the link target's folder,
// so a folder named "link" here stands for a link and keeps its "..".
class PosixShownSdkLocationPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(PosixShownSdkLocationPathTest, WithoutTheDotsWhereTheyNameTheSameFile) {
  // Stands in for asking the file system, so link cases run on every platform. Just the last
  // folder of the path counts: "demos/link" is a link, while "link/app" is not, nor would "mylink"
  // be.
  const auto is_link = [](const std::string& folder) {
    return folder == "link" || folder.ends_with("/link");
  };
  EXPECT_EQ(posix::ShownSdkLocationFilePath(GetParam().project_file, is_link), GetParam().expected);
}

// The dots go by dropping the last named folder: "demos/a/jni/x.lpi" becomes
// "demos/a/local.properties". A "." or ".." folder has no name to cancel, so "../x.lpi" gains a
// second "..". At the root the dots simply vanish, as the root is its own parent.
INSTANTIATE_TEST_SUITE_P(
    Names, PosixShownSdkLocationPathTest,
    ::testing::Values(
        PathCase{"Relative", "demos/a/jni/x.lpi", "demos/a/local.properties"},
        PathCase{"Full", "/home/dev/demos/app/app.lpi", "/home/dev/demos/local.properties"},
        PathCase{"OneFolder", "app/x.lpi", "local.properties"},
        // Relative to the working folder, as the user gave it.
        PathCase{"BareName", "x.lpi", "../local.properties"},
        PathCase{"DotFolder", "./x.lpi", "../local.properties"},
        PathCase{"DotFolderInside", "demos/./x.lpi", "demos/../local.properties"},
        PathCase{"DotDotFolder", "../x.lpi", "../../local.properties"},
        PathCase{"AtTheRoot", "/x.lpi", "/local.properties"},
        PathCase{"InAFolderAtTheRoot", "/app/x.lpi", "/local.properties"},
        PathCase{"DoubledSeparators", "demos//a//x.lpi", "demos//local.properties"},
        PathCase{"LinkKeepsItsDots", "demos/link/x.lpi", "demos/link/../local.properties"},
        PathCase{"LinkAlone", "link/x.lpi", "link/../local.properties"},
        PathCase{"LinkAboveIsNoMatter", "link/app/x.lpi", "link/local.properties"},
        PathCase{"BackslashIsOrdinary", "a\\b/c\\d/x.lpi", "a\\b/local.properties"}),
    CaseName);

class WindowsShownSdkLocationPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(WindowsShownSdkLocationPathTest, WithoutTheDotsAsWindowsTakesThemOut) {
  // Takes no link check, unlike the POSIX form: Windows removes ".." from the text of a path
  // before it looks at any folder.
  EXPECT_EQ(windows::ShownSdkLocationFilePath(GetParam().project_file), GetParam().expected);
}

// The dots stay where no named folder can be dropped: a share's root, a bare drive such as "C:",
// or a folder part ending in a colon. The separator left in front of the file name is the one the
// user typed, so "demos/a/x.lpi" keeps its forward slash.
INSTANTIATE_TEST_SUITE_P(
    Names, WindowsShownSdkLocationPathTest,
    ::testing::Values(
        PathCase{"Typical", R"(C:\demos\app\app.lpi)", R"(C:\demos\local.properties)"},
        PathCase{"Relative", R"(demos\a\jni\x.lpi)", R"(demos\a\local.properties)"},
        PathCase{"ForwardSlashes", "demos/a/x.lpi", "demos/local.properties"},
        PathCase{"BareName", "x.lpi", R"(..\local.properties)"},
        PathCase{"DotFolder", R"(.\x.lpi)", R"(..\local.properties)"},
        PathCase{"DotDotFolder", R"(..\x.lpi)", R"(..\..\local.properties)"},
        PathCase{"DriveRoot", R"(C:\x.lpi)", R"(C:\local.properties)"},
        PathCase{"FolderAtTheDriveRoot", R"(C:\app\x.lpi)", R"(C:\local.properties)"},
        PathCase{"DriveRelative", "C:x.lpi", R"(C:..\local.properties)"},
        PathCase{"RootOfTheDrive", R"(\x.lpi)", R"(\local.properties)"},
        PathCase{"ShareRootKeepsItsDots", R"(\\server\share\p.lpi)",
                 R"(\\server\share\..\local.properties)"},
        PathCase{"FolderOfAShare", R"(\\server\share\app\p.lpi)",
                 R"(\\server\share\local.properties)"},
        PathCase{"ColonInsideName", R"(C:\a\b:c.lpi)", R"(C:\a\b:\..\local.properties)"}),
    CaseName);

}  // namespace
}  // namespace orva::sdk_location
