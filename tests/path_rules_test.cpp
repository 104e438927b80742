// The name rules of both platforms, as pure functions, on every platform.
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "test_support.h"

namespace orva::path_rules {
namespace {

// One row of the path tables, filled by position, so the order of the members matters: reordering
// project_file and expected would still compile and swap input with result.
struct PathCase {
  const char* name;
  // Failures name the case instead of dumping its bytes.
  friend void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }
  std::string project_file;
  std::string expected;
};

// GoogleTest appends this to the test name, so within one table the names must be unique,
// non-empty and made of ASCII letters, digits or underscores.
std::string CaseName(const ::testing::TestParamInfo<PathCase>& info) { return info.param.name; }

// The fixture holds no state. It is a type of its own because a table runs against every TEST_P of
// its fixture, and the POSIX rows must not reach the Windows function.
class PosixSdkLocationPathTest : public ::testing::TestWithParam<PathCase> {};

// The comparison is on exact text: the ".." has to stay in the result unresolved, and no file
// needs to exist.
TEST_P(PosixSdkLocationPathTest, OneFolderAboveTheProjectFolder) {
  EXPECT_EQ(posix::SdkLocationFilePath(GetParam().project_file), GetParam().expected);
}

// The expected text is everything before the last slash plus "/../local.properties". For
// "/a//b.lpi" that is "/a/" plus the suffix, so the doubled slash survives; for "/demo.lpi"
// nothing is left before the suffix.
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

class WindowsSdkLocationPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(WindowsSdkLocationPathTest, OneFolderAboveTheProjectFolder) {
  EXPECT_EQ(windows::SdkLocationFilePath(GetParam().project_file), GetParam().expected);
}

// The last slash or backslash is dropped before "\..\local.properties" is added, but only when an
// ordinary character stands before it. "C:\demos\app\" loses its backslash, while "C:\", "C:\a\\"
// and a lone "\" keep theirs and end up with one more. A colon is never dropped, so "C:demo.lpi"
// gives "C:" plus the suffix. The suffix uses backslashes even when the input has forward slashes.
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

using enum InOutErrorCode;

// One row of the error tables, shared by both platforms.
struct CodeCase {
  const char* name;
  friend void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }
  // An errno value in the POSIX tables, a Win32 error number in the Windows table.
  int error;
  InOutErrorCode code;
};

class PosixInOutCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(PosixInOutCodeTest, MapsErrno) {
  EXPECT_EQ(posix::InOutCode(GetParam().error), GetParam().code);
}

// Many errno values fall together into one code, and the last three rows pin that an errno without
// a counterpart gives kNone. ENOENT gives kInvalidFileName here, whereas Win32 error 2 below gives
// kFileNotFound.
INSTANTIATE_TEST_SUITE_P(
    Errors, PosixInOutCodeTest,
    ::testing::Values(
        CodeCase{"EACCES", EACCES, kAccessDenied}, CodeCase{"EPERM", EPERM, kAccessDenied},
        CodeCase{"EROFS", EROFS, kAccessDenied}, CodeCase{"EISDIR", EISDIR, kAccessDenied},
        CodeCase{"ETXTBSY", ETXTBSY, kAccessDenied}, CodeCase{"EBUSY", EBUSY, kAccessDenied},
        CodeCase{"EEXIST", EEXIST, kAccessDenied}, CodeCase{"ENOTEMPTY", ENOTEMPTY, kAccessDenied},
        CodeCase{"ENOENT", ENOENT, kInvalidFileName},
        CodeCase{"ENOTDIR", ENOTDIR, kInvalidFileName},
        CodeCase{"ENAMETOOLONG", ENAMETOOLONG, kInvalidFileName},
        CodeCase{"EMFILE", EMFILE, kTooManyOpenFiles},
        CodeCase{"ENFILE", ENFILE, kTooManyOpenFiles}, CodeCase{"EBADF", EBADF, kInvalidFileHandle},
        CodeCase{"ENOSPC", ENOSPC, kDiskFull}, CodeCase{"EFBIG", EFBIG, kDiskFull},
        CodeCase{"EIO", EIO, kNone}, CodeCase{"ELOOP", ELOOP, kNone},
        CodeCase{"EINVAL", EINVAL, kNone}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

#ifdef EDQUOT  // MinGW's errno.h has no quota error
// A separate table, since a preprocessor conditional inside the arguments of a macro is undefined
// behavior. Its prefix must differ from "Errors", as both belong to the same fixture.
INSTANTIATE_TEST_SUITE_P(Quota, PosixInOutCodeTest,
                         ::testing::Values(CodeCase{"EDQUOT", EDQUOT, kDiskFull}),
                         [](const ::testing::TestParamInfo<CodeCase>& info) {
                           // CaseName takes only PathCase rows, so the CodeCase tables bring their
                           // own naming function.
                           return std::string(info.param.name);
                         });
#endif

class WindowsInOutCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(WindowsInOutCodeTest, MapsWin32Errors) {
  EXPECT_EQ(windows::InOutCode(GetParam().error), GetParam().code);
}

// The errors are plain numbers, so the table also builds where the Win32 headers are absent. Three
// kinds of result need care when the mapping changes: 18, 33 and 39 keep their number, 19 and 31
// are raised by 131 (to 150 and 162), and 101 and 0x20000001 become kNone. Error 39 therefore does
// not join 112 in kDiskFull.
INSTANTIATE_TEST_SUITE_P(
    Errors, WindowsInOutCodeTest,
    ::testing::Values(
        CodeCase{"FileNotFound", 2, kFileNotFound}, CodeCase{"PathNotFound", 3, kInvalidFileName},
        CodeCase{"TooManyOpenFiles", 4, kTooManyOpenFiles},
        CodeCase{"AccessDenied", 5, kAccessDenied},
        CodeCase{"InvalidHandle", 6, kInvalidFileHandle},
        CodeCase{"InvalidDrive", 15, kInvalidDrive},
        CodeCase{"Error18KeepsItsNumber", 18, InOutErrorCode{18}},
        CodeCase{"WriteProtect", 19, InOutErrorCode{150}},
        CodeCase{"GenFailure", 31, InOutErrorCode{162}},
        CodeCase{"SharingViolation", 32, kAccessDenied},
        CodeCase{"LockViolation", 33, InOutErrorCode{33}}, CodeCase{"DiskFull", 112, kDiskFull},
        CodeCase{"DirNotEmpty", 145, kAccessDenied}, CodeCase{"AlreadyExists", 183, kAccessDenied},
        CodeCase{"FilenameTooLong", 206, kInvalidFileName},
        CodeCase{"HandleDiskFull", 39, InOutErrorCode{39}},
        CodeCase{"SemaphoreNotDiskFull", 101, kNone}, CodeCase{"OurOwnError", 0x20000001, kNone}),
    [](const ::testing::TestParamInfo<CodeCase>& info) { return std::string(info.param.name); });

#ifndef _WIN32
// FolderWithSeparator has no posix or windows qualifier, so only the rules of the platform being
// built can be checked. The separator stays on the result, which lets a file name be appended
// directly.
TEST(FolderWithSeparatorTest, UpToAndIncludingTheLastSlash) {
  EXPECT_EQ(FolderWithSeparator("/usr/local/bin/orva"), "/usr/local/bin/");
  EXPECT_EQ(FolderWithSeparator("/orva"), "/");
  // Without a slash the folder is empty rather than "/", so an appended name stays relative.
  EXPECT_EQ(FolderWithSeparator("orva"), "");
  EXPECT_EQ(FolderWithSeparator(""), "");
  EXPECT_EQ(FolderWithSeparator("/opt/a\\b:c"), "/opt/");
  // A path that already ends in a slash comes back unchanged.
  EXPECT_EQ(FolderWithSeparator("/opt/dir/"), "/opt/dir/");
}
#else
TEST(FolderWithSeparatorTest, UpToAndIncludingTheLastSeparator) {
  EXPECT_EQ(FolderWithSeparator(R"(C:\Tools\orva.exe)"), R"(C:\Tools\)");
  // The colon ends the folder part here; adding a backslash would turn a path relative to the
  // drive's current folder into one at its root.
  EXPECT_EQ(FolderWithSeparator("C:orva.exe"), "C:");
  EXPECT_EQ(FolderWithSeparator("C:/a/orva.exe"), "C:/a/");
  EXPECT_EQ(FolderWithSeparator("orva.exe"), "");
}
#endif

TEST(SeparatorTest, EachPlatformsSeparators) {
  EXPECT_TRUE(posix::IsSeparator('/'));
  EXPECT_FALSE(posix::IsSeparator('\\'));
  EXPECT_FALSE(posix::IsSeparator(':'));
  EXPECT_TRUE(windows::IsSeparator('/'));
  EXPECT_TRUE(windows::IsSeparator('\\'));
  // The colon counts so that "C:demo.lpi" splits after the drive, which the DriveRelative row
  // relies on.
  EXPECT_TRUE(windows::IsSeparator(':'));
  EXPECT_FALSE(windows::IsSeparator('.'));
}

}  // namespace
}  // namespace orva::path_rules
