// The input/output error codes of both platforms' error numbers, on every platform.
#include "in_out_codes.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "test_support.h"

namespace orva::in_out_codes {
namespace {

using enum InOutErrorCode;

// Checks two mappings from system error numbers to InOutErrorCode, one for errno values and one
// for Win32 values. Both suites share this row type, and each instantiation turns its rows into
// separately named tests that compare the mapped code with the expected one. The errno numbers
// come from the building platform's own header, while the Win32 numbers are literals, so both
// mappings run on every platform.
struct CodeCase {
  // Becomes the last part of the test's name, so it must be unique within its instantiation and
  // hold only letters, digits or underscores, as GoogleTest requires.
  const char* name;
  friend void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }
  int error;
  InOutErrorCode code;
};

class PosixInOutCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(PosixInOutCodeTest, MapsErrno) {
  EXPECT_EQ(posix::InOutCode(GetParam().error), GetParam().code);
}

// The last three rows expect kNone instead of the raw number: EIO is 5 on Linux, and code 5 would
// read as "Access denied".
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
// Kept as its own instantiation because a preprocessor conditional inside a macro's arguments is
// undefined; its prefix must differ from "Errors", as both use the same fixture.
INSTANTIATE_TEST_SUITE_P(Quota, PosixInOutCodeTest,
                         ::testing::Values(CodeCase{"EDQUOT", EDQUOT, kDiskFull}),
                         [](const ::testing::TestParamInfo<CodeCase>& info) {
                           return std::string(info.param.name);
                         });
#endif

class WindowsInOutCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(WindowsInOutCodeTest, MapsWin32Errors) {
  EXPECT_EQ(windows::InOutCode(GetParam().error), GetParam().code);
}

// Some numbers pass through unchanged (18, 33, 39), while 19 and 31 become 150 and 162, each 131
// higher. Number 101 must give kNone: passed through, it would equal kDiskFull, which belongs to
// 112.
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

}  // namespace
}  // namespace orva::in_out_codes
