// The demo's local.properties: its escaping, its exact bytes, where it goes and how it fails.
#include "sdk_location_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "errors.h"
#include "test_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// One row of the escaping table: `line` goes in and `expected` must come out. `name` also ends the
// generated test's name, so it must be unique in the suite and made of letters and digits.
struct EscapeCase {
  const char* name;
  // Failures name the case instead of dumping its bytes.
  friend void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }
  std::string line;
  std::string expected;
};

class EscapePropertyTest : public ::testing::TestWithParam<EscapeCase> {};

// The order matters. `C:\android` first becomes `C:\\android`, then `C\:\\android`. The other way
// round, the backslash put before the colon would be doubled too, giving `C\\:\\android`.
TEST_P(EscapePropertyTest, DoublesBackslashesThenEscapesColons) {
  EXPECT_EQ(EscapeProperty(GetParam().line), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EscapePropertyTest,
    ::testing::Values(
        EscapeCase{"Empty", "", ""}, EscapeCase{"KeyOnly", "sdk.dir=", "sdk.dir="},
        EscapeCase{"DriveLetter", R"(sdk.dir=C:\android)", R"(sdk.dir=C\:\\android)"},
        EscapeCase{"NetworkShare", R"(ndk.dir=\\server\share\ndk)",
                   R"(ndk.dir=\\\\server\\share\\ndk)"},
        EscapeCase{"ForwardSlashesKept", "sdk.dir=C:/android/sdk", R"(sdk.dir=C\:/android/sdk)"},
        EscapeCase{"ColonInTheMiddle", "ndk.dir=/opt/a:b:c", R"(ndk.dir=/opt/a\:b\:c)"},
        // Escaped again as it stands: its backslashes are doubled once more.
        EscapeCase{"AlreadyEscaped", R"(sdk.dir=C\:\\sdk)", R"(sdk.dir=C\\\:\\\\sdk)"},
        EscapeCase{"BackslashBeforeColon", R"(\:)", R"(\\\:)"},
        EscapeCase{"OtherCharactersUnchanged", "sdk.dir= a=b#c!d\t/", "sdk.dir= a=b#c!d\t/"},
        EscapeCase{"NonAsciiBytesUnchanged", "sdk.dir=/\xC5\x81\xE4\xB8\xAD:\xFF",
                   "sdk.dir=/\xC5\x81\xE4\xB8\xAD\\:\xFF"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

struct MessageCase {
  const char* name;
  friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }
  int code;
  std::string message;
};

class InOutErrorMessageTest : public ::testing::TestWithParam<MessageCase> {};

// The table is checked by two routes, the plain function and an exception built from the code
// alone, so whoever catches the error reads the same text the function gives.
TEST_P(InOutErrorMessageTest, FixedTextForTheCode) {
  EXPECT_EQ(InOutErrorMessage(GetParam().code), GetParam().message);
  InOutError error(GetParam().code);
  EXPECT_EQ(error.Code(), GetParam().code);
  // One side is a std::string, so this compares characters and not pointers.
  EXPECT_EQ(error.what(), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, InOutErrorMessageTest,
    ::testing::Values(MessageCase{"FileNotFound", 2, "File not found"},
                      MessageCase{"InvalidFilename", 3, "Invalid filename"},
                      MessageCase{"TooManyOpenFiles", 4, "Too many open files"},
                      MessageCase{"AccessDenied", 5, "Access denied"},
                      MessageCase{"InvalidFileHandle", 6, "Invalid file handle"},
                      MessageCase{"InvalidDrive", 15, "Invalid drive specified"},
                      MessageCase{"DiskFull", 101, "Disk Full"},
                      // Any other code in decimal, padded with zeros to three digits.
                      MessageCase{"OneDigitPadded", 7, "Unknown Run-Time error : 007"},
                      MessageCase{"TwoDigitsPadded", 22, "Unknown Run-Time error : 022"},
                      MessageCase{"MappedWindowsError", 150, "Unknown Run-Time error : 150"},
                      MessageCase{"FourDigitsUncut", 1234, "Unknown Run-Time error : 1234"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// A demo project file two folders down, so local.properties lands in the temporary folder.
class SdkLocationFileTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(temp_.path() / "demo"); }
  // app.lpi itself is never created. Only its path is used, and the successful writes below show
  // that the file need not exist.
  std::string Demo() const { return temp_.File("demo/app.lpi"); }
  fs::path Properties() const { return temp_.path() / "local.properties"; }
  TempDir temp_;
};

struct ContentCase {
  const char* name;
  friend void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }
  std::string sdk;
  std::string ndk;
  std::string expected;
};

// SdkLocationFileTest already derives from ::testing::Test, and TestWithParam would bring in a
// second copy of that base, so only the parameter interface is added.
class SdkLocationContentTest : public SdkLocationFileTest,
                               public ::testing::WithParamInterface<ContentCase> {};

TEST_P(SdkLocationContentTest, WritesExactlyTheTwoLines) {
  WriteSdkLocationFile(Demo(), GetParam().sdk, GetParam().ndk);
  EXPECT_EQ(ReadBytes(Properties()), GetParam().expected);
}

// BothEmpty gives the smallest file: 8 bytes for each key with its equals sign and 2 for CR LF,
// twice, makes 20. The last line ends in CR LF as well, and the values are escaped while the keys
// stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Files, SdkLocationContentTest,
    ::testing::Values(
        ContentCase{"BothEmpty", "", "", std::string("sdk.dir=\r\nndk.dir=\r\n", 20)},
        ContentCase{"WindowsPaths", R"(C:\android\sdk)", R"(D:\ndk\android-ndk-r10e)",
                    "sdk.dir=C\\:\\\\android\\\\sdk\r\n"
                    "ndk.dir=D\\:\\\\ndk\\\\android-ndk-r10e\r\n"},
        ContentCase{"PosixPaths", "/opt/android/sdk", "/opt/android/ndk",
                    "sdk.dir=/opt/android/sdk\r\nndk.dir=/opt/android/ndk\r\n"},
        // UTF-8 bytes as they are, and no byte-order mark before "sdk.dir=".
        ContentCase{"NonAscii", "/home/\xC5\x81ukasz/sdk", "/\xE4\xB8\xAD/ndk",
                    "sdk.dir=/home/\xC5\x81ukasz/sdk\r\nndk.dir=/\xE4\xB8\xAD/ndk\r\n"},
        ContentCase{"LineFeedInValueStaysALineFeed", "a\nb", "c", "sdk.dir=a\nb\r\nndk.dir=c\r\n"}),
    [](const ::testing::TestParamInfo<ContentCase>& info) { return std::string(info.param.name); });

TEST_F(SdkLocationFileTest, ReplacesAnOldFileWhole) {
  // The old file is longer than the new one, 48 bytes against 28, and has a comment and an extra
  // key. Writing over it without cutting it, or merging the keys, would leave some of that behind.
  WriteBytes(Properties(), "# old\r\nsdk.dir=/old\r\nndk.dir=/old\r\nsdk.extra=1\r\n");
  WriteSdkLocationFile(Demo(), "/sdk", "/ndk");
  EXPECT_EQ(ReadBytes(Properties()), "sdk.dir=/sdk\r\nndk.dir=/ndk\r\n");
}

// The error of a failed write: code and message together.
void ExpectInOutError(const std::string& demo, int code, const std::string& message) {
  // Caught by hand because both the code and the text are checked. An exception of another type
  // passes through and fails the calling test.
  try {
    WriteSdkLocationFile(demo, "/sdk", "/ndk");
    // Records the failure without ending the test, so the caller's checks on what is left on disk
    // still run.
    ADD_FAILURE() << "no error";
  } catch (const InOutError& error) {
    EXPECT_EQ(error.Code(), code);
    EXPECT_STREQ(error.what(), message.c_str());
  }
}

// On POSIX systems, renaming over a file needs write permission on the folder, not on the file, so
// the file's own missing write bits have to cause the refusal.
TEST_F(SdkLocationFileTest, ReadOnlyFileIsRefusedAndKept) {
  const std::string old = "sdk.dir=/old\r\nndk.dir=/old\r\n";
  WriteBytes(Properties(), old);
  // No write bit for anyone: refused even for root.
  fs::permissions(Properties(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ExpectInOutError(Demo(), 5, "Access denied");
  EXPECT_EQ(ReadBytes(Properties()), old);
}

TEST_F(SdkLocationFileTest, FolderOfThatNameIsRefusedAndKept) {
  fs::create_directory(Properties());
  // This entry shows that the folder was neither emptied nor swapped for a new one.
  WriteBytes(Properties() / "inside", "x");
  ExpectInOutError(Demo(), 5, "Access denied");
  EXPECT_TRUE(fs::is_directory(Properties()));
  EXPECT_EQ(ReadBytes(Properties() / "inside"), "x");
}

TEST_F(SdkLocationFileTest, FolderWithoutWritePermission) {
  if (test::PermissionsIgnored())
    GTEST_SKIP() << "permission bits refuse nothing here (root, or Windows)";
#ifdef _WIN32
  GTEST_SKIP()
      << "a Windows folder has no write bit: its read-only attribute does not stop new files";
#endif
  // Only the write bit goes, so the folder can still be searched but takes no new entry.
  fs::permissions(temp_.path(), fs::perms::owner_write, fs::perm_options::remove);
  ExpectInOutError(Demo(), 5, "Access denied");
  // Runs even if the check above recorded a failure. Entries in the folder cannot be deleted until
  // this bit is back.
  fs::permissions(temp_.path(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_FALSE(fs::exists(Properties()));
}

TEST_F(SdkLocationFileTest, MissingFolderOnTheWay) {
  // Two folders up from this path is `gone`, which does not exist. The check below makes sure the
  // file was not put one level higher instead.
  ExpectInOutError(temp_.File("gone/demo/app.lpi"), 3, "Invalid filename");
  EXPECT_FALSE(fs::exists(temp_.path() / "local.properties"));
}

// A failed replacement leaves no temporary file behind beside local.properties.
TEST_F(SdkLocationFileTest, FailureLeavesNothingBeside) {
  WriteBytes(Properties(), "old");
  fs::permissions(Properties(), fs::perms::owner_read);
  // Empty locations are valid input, as BothEmpty shows, so the error can come only from the
  // read-only file.
  EXPECT_THROW(WriteSdkLocationFile(Demo(), "", ""), InOutError);
  std::size_t entries = 0;
  // The iterator leaves out "." and ".." and does not go into demo/, so a third entry would be a
  // leftover.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp_.path())) ++entries;
  EXPECT_EQ(entries, 2u);  // demo/ and local.properties
}

#ifndef _WIN32
// Failures the code table has no code for read as the system says them, never as the table's
// message for a code that happens to have the same number.
TEST_F(SdkLocationFileTest, UnmappedFailuresGiveTheSystemsText) {
  // The two links point at each other, and local.properties leads into the circle, so resolving it
  // never reaches a file. Code 0 goes with a text from outside the table.
  fs::create_symlink("loop.b", temp_.path() / "loop.a");
  fs::create_symlink("loop.a", temp_.path() / "loop.b");
  fs::create_symlink("loop.a", Properties());
  ExpectInOutError(Demo(), 0, "Too many levels of symbolic links");
  // Looks at the link itself without following it, so the circle does no harm here.
  EXPECT_TRUE(fs::is_symlink(Properties()));

  fs::remove(Properties());
  // Fatal on failure, since without the FIFO the next write would simply succeed. A plain blocking
  // open of a FIFO for writing waits for a reader, so the refusal has to come without such a wait.
  ASSERT_EQ(::mkfifo(Properties().c_str(), 0600), 0);
  ExpectInOutError(Demo(), 0, "not a regular file");
  EXPECT_TRUE(fs::is_fifo(Properties()));
}
#endif

}  // namespace
}  // namespace orva
