// The demo's local.properties: its escaping, its exact bytes, where it goes and how it fails.
#include "sdk_location_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "errors.h"
#include "other_user.h"
#include "process_runner.h"
#include "properties_merge_check.h"
#include "test_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

struct EscapeCase {
  const char* name;
  // Failures name the case instead of dumping its bytes.
  friend void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }
  std::string value;
  std::string expected;
};

class EscapePropertyTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapePropertyTest, DoublesBackslashesThenEscapesColons) {
  EXPECT_EQ(EscapePropertyValue(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, EscapePropertyTest,
    ::testing::Values(EscapeCase{"Empty", "", ""},
                      EscapeCase{"LooksLikeAKey", "sdk.dir=", "sdk.dir="},
                      EscapeCase{"DriveLetter", R"(C:\android)", R"(C\:\\android)"},
                      EscapeCase{"NetworkShare", R"(\\server\share\ndk)",
                                 R"(\\\\server\\share\\ndk)"},
                      EscapeCase{"ForwardSlashesKept", "C:/android/sdk", R"(C\:/android/sdk)"},
                      EscapeCase{"ColonInTheMiddle", "/opt/a:b:c", R"(/opt/a\:b\:c)"},
                      // Escaped again as it stands: its backslashes are doubled once more.
                      EscapeCase{"AlreadyEscaped", R"(C\:\\sdk)", R"(C\\\:\\\\sdk)"},
                      EscapeCase{"BackslashBeforeColon", R"(\:)", R"(\\\:)"},
                      EscapeCase{"OtherCharactersUnchanged", "a =b#c!d/ ", "a =b#c!d/ "},
                      EscapeCase{"NonAsciiBytesUnchanged", "/\xC5\x81\xE4\xB8\xAD:\xFF",
                                 "/\xC5\x81\xE4\xB8\xAD\\:\xFF"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

// The escapes that keep a path whole for a properties reader: line ends, tab and form feed
// anywhere, a space only where the reader would skip it.
class EscapeBlanksAndLineEndsTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeBlanksAndLineEndsTest, EscapedAfterTheTwoPasses) {
  EXPECT_EQ(EscapePropertyValue(GetParam().value), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, EscapeBlanksAndLineEndsTest,
    ::testing::Values(EscapeCase{"LeadingSpace", "   /opt/sdk", R"(\   /opt/sdk)"},
                      EscapeCase{"SpaceAloneIsLeading", " ", R"(\ )"},
                      EscapeCase{"InnerAndTrailingSpacesKept", "/a b/ ", "/a b/ "},
                      EscapeCase{"TabAndFormFeed", "\t/a\fb\t", R"(\t/a\fb\t)"},
                      EscapeCase{"LineEnds", "/a\nb\rc\r\nd", R"(/a\nb\rc\r\nd)"},
                      EscapeCase{"LineBreakBeforeAnotherKey", "/ndk\nsdk.dir=/elsewhere",
                                 R"(/ndk\nsdk.dir=/elsewhere)"},
                      // The inserted backslashes are not doubled, and the path's own ones are.
                      EscapeCase{"BackslashBeforeLineFeed", "C:\\\n", R"(C\:\\\n)"},
                      EscapeCase{"LeadingSpaceThenColon", " :", R"(\ \:)"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

struct MessageCase {
  const char* name;
  friend void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }
  int code;
  std::string message;
};

class InOutErrorMessageTest : public ::testing::TestWithParam<MessageCase> {};

// The codes by number: the number is what a user reads in the "Unknown" messages.
TEST_P(InOutErrorMessageTest, FixedTextForTheCode) {
  const InOutErrorCode code{GetParam().code};
  EXPECT_EQ(InOutErrorMessage(code), GetParam().message);
  InOutError error(code);
  EXPECT_EQ(error.Code(), code);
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

class SdkLocationContentTest : public SdkLocationFileTest,
                               public ::testing::WithParamInterface<ContentCase> {};

TEST_P(SdkLocationContentTest, WritesExactlyTheTwoLines) {
  WriteSdkLocationFile(Demo(), GetParam().sdk, GetParam().ndk);
  EXPECT_EQ(ReadBytes(Properties()), GetParam().expected);
}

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
        ContentCase{"LineFeedInValueEscaped", "a\nb", " c", "sdk.dir=a\\nb\r\nndk.dir=\\ c\r\n"}),
    [](const ::testing::TestParamInfo<ContentCase>& info) { return std::string(info.param.name); });

TEST_F(SdkLocationFileTest, ReplacesTheTwoLinesAndKeepsTheOthers) {
  WriteBytes(Properties(), "# old\r\nsdk.dir=/old\r\nndk.dir=/old\r\nsdk.extra=1\r\n");
  WriteSdkLocationFile(Demo(), "/sdk", "/ndk");
  EXPECT_EQ(ReadBytes(Properties()), "# old\r\nsdk.dir=/sdk\r\nndk.dir=/ndk\r\nsdk.extra=1\r\n");
}

// ---------------------------------------------------------------------------------------------
// An existing local.properties keeps every line but the two keys' ones, byte for byte.

// The paths the cases write, and their two lines as the file holds them.
constexpr char kSdk[] = "/opt/sdk";
constexpr char kNdk[] = R"(C:\ndk r1)";
#define SDK_LINE "sdk.dir=/opt/sdk"
#define NDK_LINE R"(ndk.dir=C\:\\ndk r1)"

struct ExistingCase {
  const char* name;
  friend void PrintTo(const ExistingCase& c, std::ostream* os) { *os << c.name; }
  std::string old_bytes;
  std::string new_bytes;
};

const ExistingCase kExistingCases[] = {
    {"CommentsBlankLinesAndOtherKeys",
     "# Android Studio writes this\r\n! and this\r\n\r\nsdk.dir=/old\r\ncmake.dir=/opt/cmake\r\n"
     "storePassword=s3cret\r\n",
     "# Android Studio writes this\r\n! and this\r\n\r\n" SDK_LINE
     "\r\ncmake.dir=/opt/cmake\r\nstorePassword=s3cret\r\n" NDK_LINE "\r\n"},
    {"LfOnly", "sdk.dir=/old\nndk.dir=/old\nx=1\n", SDK_LINE "\n" NDK_LINE "\nx=1\n"},
    {"ColonAndBlankSeparators", "ndk.dir : /old\nsdk.dir\t/old\n", NDK_LINE "\n" SDK_LINE "\n"},
    {"EscapedKeys", "sdk\\.dir=/old\nndk\\u002edir=/old\n", SDK_LINE "\n" NDK_LINE "\n"},
    {"KeyOverALineBreak", "sdk\\\n   .dir=/old\n", SDK_LINE "\n" NDK_LINE "\n"},
    {"ContinuedValueReplacedWhole", "sdk.dir=/very/\\\n    long/path\nafter=1\n",
     SDK_LINE "\nafter=1\n" NDK_LINE "\n"},
    {"DuplicatesRemoved", "sdk.dir=/a\nndk.dir=/b\nmid=1\nsdk.dir=/c\nndk.dir=/d\n",
     SDK_LINE "\n" NDK_LINE "\nmid=1\n"},
    {"MissingKeysAddedAtTheEnd", "cmake.dir=/c\n", "cmake.dir=/c\n" SDK_LINE "\n" NDK_LINE "\n"},
    {"NoFinalLineEnd", "a=1\nb=2", "a=1\nb=2\n" SDK_LINE "\n" NDK_LINE "\n"},
    {"NoLineEndAtAll", "a=1", "a=1\r\n" SDK_LINE "\r\n" NDK_LINE "\r\n"},
    // The replaced line keeps its own line end; the added one takes CR LF, as not every line
    // end is LF.
    {"MixedLineEnds", "a=1\nsdk.dir=/old\r\nb=2\n", "a=1\n" SDK_LINE "\r\nb=2\n" NDK_LINE "\r\n"},
    {"LoneCrLineEnds", "a=1\rsdk.dir=/old\r", "a=1\r" SDK_LINE "\r" NDK_LINE "\r\n"},
    // A last line that asks for a continuation would take in a line put after it.
    {"ContinuedAtTheEnd", "a=1\nlast=x\\", "a=1\n" SDK_LINE "\n" NDK_LINE "\nlast=x\\"},
    {"KeyInsideAContinuationIsNoKey", "x=1\\\nsdk.dir=/old\n",
     "x=1\\\nsdk.dir=/old\n" SDK_LINE "\n" NDK_LINE "\n"},
    {"CommentedKeysStay", "#sdk.dir=/old\n!ndk.dir=/old\n",
     "#sdk.dir=/old\n!ndk.dir=/old\n" SDK_LINE "\n" NDK_LINE "\n"},
    {"LeadingBlanksAndByteOrderMark",
     "\xEF\xBB\xBF"
     "a=1\n  \tsdk.dir=/old\n",
     "\xEF\xBB\xBF"
     "a=1\n" SDK_LINE "\n" NDK_LINE "\n"},
    {"BytesBeyondAscii", "name=\xC5\x81ukasz \xFF\nsdk.dir=/old\n",
     "name=\xC5\x81ukasz \xFF\n" SDK_LINE "\n" NDK_LINE "\n"},
    {"AlreadyCurrent", SDK_LINE "\r\n" NDK_LINE "\r\n", SDK_LINE "\r\n" NDK_LINE "\r\n"},
    {"BlankLinesOnly", "\n\n", "\n\n" SDK_LINE "\n" NDK_LINE "\n"},
    {"Empty", "", SDK_LINE "\r\n" NDK_LINE "\r\n"},
    // A line of one backslash continues into the next line, so it belongs to the logical line
    // that follows it and goes with that line when a duplicate is removed: left as the file's
    // last line, it would read as an entry with the empty key.
    {"LoneBackslashBeforeTheLastDuplicate", "sdk.dir=/a\nndk.dir=/b\n\\\nsdk.dir=/dup\n",
     SDK_LINE "\n" NDK_LINE "\n"},
    {"LoneBackslashBeforeTheLastDuplicateCrLf",
     "sdk.dir=/a\r\nndk.dir=/b\r\n\\\r\nsdk.dir=/dup\r\n", SDK_LINE "\r\n" NDK_LINE "\r\n"},
    {"LoneBackslashBeforeTheLastDuplicateLoneCr", "sdk.dir=/a\rndk.dir=/b\r\\\rsdk.dir=/dup\r",
     SDK_LINE "\r" NDK_LINE "\r"},
    {"LoneBackslashesBeforeALastDuplicateWithoutLineEnd",
     "sdk.dir=/a\nndk.dir=/b\n  \\\n\t\\\nndk.dir=/dup", SDK_LINE "\n" NDK_LINE "\n"},
    {"LoneBackslashBeforeADuplicateContinuedAtTheEnd", "sdk.dir=/a\nndk.dir=/b\n\\\nsdk.dir=/dup\\",
     SDK_LINE "\n" NDK_LINE "\n"},
    {"LoneBackslashBeforeTheReplacedLine", "\\\nsdk.dir=/a\nx=1\n",
     SDK_LINE "\nx=1\n" NDK_LINE "\n"},
    // A blank line or a comment after it ends it, and it stays, as nothing then.
    {"LoneBackslashAndBlankLineBeforeTheLastDuplicate",
     "sdk.dir=/a\nndk.dir=/b\n\\\n\nsdk.dir=/dup\n", SDK_LINE "\n" NDK_LINE "\n\\\n\n"},
    {"LoneBackslashAndCommentBeforeTheLastDuplicate",
     "sdk.dir=/a\nndk.dir=/b\n\\\n# c\nsdk.dir=/dup\n", SDK_LINE "\n" NDK_LINE "\n\\\n# c\n"},
    // An even run of backslashes ends its line; an odd one takes in the next line.
    {"TwoBackslashesBeforeTheLastDuplicate", "sdk.dir=/a\nndk.dir=/b\n\\\\\nsdk.dir=/dup\n",
     SDK_LINE "\n" NDK_LINE "\n\\\\\n"},
    {"ThreeBackslashesTakeInTheLastLine", "sdk.dir=/a\nndk.dir=/b\n\\\\\\\nsdk.dir=/dup\n",
     SDK_LINE "\n" NDK_LINE "\n\\\\\\\nsdk.dir=/dup\n"},
    {"ContinuationEndedByAnEmptyLineBeforeTheLastDuplicate",
     "sdk.dir=/a\nndk.dir=/b\nx=1\\\n\nsdk.dir=/dup\n", SDK_LINE "\n" NDK_LINE "\nx=1\\\n\n"},
    // A removed line between a lone CR and an LF leaves an empty line, so that the line before
    // it keeps its line end and the empty line after it stays a line.
    {"DuplicateBetweenALoneCrAndAnEmptyLine", "sdk.dir=/a\nx=1\rsdk.dir=/dup\n\ny=2\n",
     SDK_LINE "\nx=1\r\r\n\ny=2\n" NDK_LINE "\r\n"},
    {"DuplicateAfterTheReplacedLineEndingInALoneCr", "sdk.dir=/a\rsdk.dir=/dup\r\n\n",
     SDK_LINE "\r\r\n\n" NDK_LINE "\r\n"},
    // A last line of one backslash is an entry with the empty key (but not after CR LF); the
    // added lines go before it.
    {"LastLineALoneBackslash", "sdk.dir=/a\nsdk.dir=/dup\n\\", SDK_LINE "\n" NDK_LINE "\n\\"},
    {"LastLineALoneBackslashAfterLf", "x=1\n\\\n", "x=1\n" SDK_LINE "\n" NDK_LINE "\n\\\n"},
    {"LastLineALoneBackslashAfterCrLf", "x=1\r\n\\\r\n",
     "x=1\r\n" SDK_LINE "\r\n" NDK_LINE "\r\n\\\r\n"},
};

class SdkLocationExistingTest : public SdkLocationFileTest,
                                public ::testing::WithParamInterface<ExistingCase> {};

TEST_P(SdkLocationExistingTest, KeepsEveryOtherByte) {
  WriteBytes(Properties(), GetParam().old_bytes);
  WriteSdkLocationFile(Demo(), kSdk, kNdk);
  EXPECT_EQ(ReadBytes(Properties()), GetParam().new_bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, SdkLocationExistingTest, ::testing::ValuesIn(kExistingCases),
                         [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// The old file's permissions stay, and a link to it keeps pointing at the rewritten file.
TEST_F(SdkLocationFileTest, ExistingFileKeepsItsModeAndItsLink) {
  const fs::path real = temp_.path() / "real.properties";
  WriteBytes(real, "x=1\n");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  fs::create_symlink("real.properties", Properties());
  WriteSdkLocationFile(Demo(), kSdk, kNdk);
  EXPECT_TRUE(fs::is_symlink(Properties()));
  EXPECT_EQ(ReadBytes(real), "x=1\n" SDK_LINE "\n" NDK_LINE "\n");
  struct stat info;
  ASSERT_EQ(::stat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}
#endif

// The error of a failed write: code and message together.
void ExpectInOutError(const std::string& demo, InOutErrorCode code, const std::string& message) {
  try {
    WriteSdkLocationFile(demo, "/sdk", "/ndk");
    ADD_FAILURE() << "no error";
  } catch (const InOutError& error) {
    EXPECT_EQ(error.Code(), code);
    EXPECT_STREQ(error.what(), message.c_str());
  }
}

TEST_F(SdkLocationFileTest, ReadOnlyFileIsRefusedAndKept) {
  const std::string old = "sdk.dir=/old\r\nndk.dir=/old\r\n";
  WriteBytes(Properties(), old);
  // No write bit for anyone: refused even for root.
  fs::permissions(Properties(),
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ExpectInOutError(Demo(), InOutErrorCode::kAccessDenied, "Access denied");
  EXPECT_EQ(ReadBytes(Properties()), old);
}

TEST_F(SdkLocationFileTest, FolderOfThatNameIsRefusedAndKept) {
  fs::create_directory(Properties());
  WriteBytes(Properties() / "inside", "x");
  ExpectInOutError(Demo(), InOutErrorCode::kAccessDenied, "Access denied");
  EXPECT_TRUE(fs::is_directory(Properties()));
  EXPECT_EQ(ReadBytes(Properties() / "inside"), "x");
}

TEST_F(SdkLocationFileTest, FolderWithoutWritePermission) {
#ifdef _WIN32
  GTEST_SKIP()
      << "a Windows folder has no write bit: its read-only attribute does not stop new files";
#endif
  if (test::RunRestAsOrdinaryUser({temp_.path()})) return;
  fs::permissions(temp_.path(), fs::perms::owner_write, fs::perm_options::remove);
  ExpectInOutError(Demo(), InOutErrorCode::kAccessDenied, "Access denied");
  fs::permissions(temp_.path(), fs::perms::owner_write, fs::perm_options::add);
  EXPECT_FALSE(fs::exists(Properties()));
}

TEST_F(SdkLocationFileTest, MissingFolderOnTheWay) {
  ExpectInOutError(temp_.File("gone/demo/app.lpi"), InOutErrorCode::kInvalidFileName,
                   "Invalid filename");
  EXPECT_FALSE(fs::exists(temp_.path() / "local.properties"));
}

// A failed replacement leaves no temporary file behind beside local.properties.
TEST_F(SdkLocationFileTest, FailureLeavesNothingBeside) {
  WriteBytes(Properties(), "old");
  fs::permissions(Properties(), fs::perms::owner_read);
  EXPECT_THROW(WriteSdkLocationFile(Demo(), "", ""), InOutError);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp_.path())) ++entries;
  EXPECT_EQ(entries, 2u);  // demo/ and local.properties
}

#ifndef _WIN32
// Failures the code table has no code for read as the system says them, never as the table's
// message for a code that happens to have the same number.
TEST_F(SdkLocationFileTest, UnmappedFailuresGiveTheSystemsText) {
  fs::create_symlink("loop.b", temp_.path() / "loop.a");
  fs::create_symlink("loop.a", temp_.path() / "loop.b");
  fs::create_symlink("loop.a", Properties());
  ExpectInOutError(Demo(), InOutErrorCode::kNone, "Too many levels of symbolic links");
  EXPECT_TRUE(fs::is_symlink(Properties()));
}

// A pipe in the file's place cannot be read for its other lines: the error names the file.
TEST_F(SdkLocationFileTest, PipeInItsPlaceIsRefusedNamingTheFile) {
  ASSERT_EQ(::mkfifo(Properties().c_str(), 0600), 0);
  try {
    WriteSdkLocationFile(Demo(), "/sdk", "/ndk");
    ADD_FAILURE() << "no error";
  } catch (const FileOpenError& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to open file \"" +
                                             temp_.File("demo/../local.properties") +
                                             "\": not a regular file");
  }
  EXPECT_TRUE(fs::is_fifo(Properties()));
}
#endif

// ---------------------------------------------------------------------------------------------
// The file against the reader Gradle uses: java.util.Properties through a UTF-8 reader.

#ifdef ORVA_JAVA_EXE
// The bytes as hexadecimal digits, as the Java reader prints what it read.
std::string Hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

TEST(SdkLocationPropertiesReaderTest, JavaPropertiesGiveBackEveryPathExactly) {
  const std::string java = ORVA_JAVA_EXE;
  if (java.empty() || java.ends_with("NOTFOUND") || !fs::exists(java)) {
    GTEST_SKIP() << "no java found when the build was configured (scripts/install-deps.sh "
                    "installs openjdk-17-jdk-headless)";
  }
  const std::string paths[] = {
      "",
      "/opt/android/sdk",
      "   /opt/sdk",
      "\t/opt/sdk",
      "\f/opt/sdk",
      " \t\f ",
      "/opt/ndk\nsdk.dir=/elsewhere",
      "/a\rb",
      "C:\\a\r\nC:\\b",
      "/end\n",
      R"(C:\Android\Sdk)",
      R"(D:\)",
      R"(\\server\share\sdk)",
      R"(C:\sdk\)",  // a last backslash would join the next line
      R"(C:\users\u0041)",
      R"(C\:\\already)",
      "/a=b#c!d",
      "#x",
      "!x",
      "=x",
      ":x",
      "/trailing  ",
      "/trailing\t",
      "/home/\xC5\x81ukasz/\xE4\xB8\xAD",
      std::string("a\0b\x01", 4),
  };
  // Each path once as the SDK path and once as the NDK path, each file in its own folder.
  TempDir temp;
  std::vector<std::string> files;
  std::vector<std::pair<std::string, std::string>> written;
  for (const std::string& path : paths) {
    for (bool as_sdk : {true, false}) {
      std::string sdk = as_sdk ? path : "/s";
      std::string ndk = as_sdk ? "/n" : path;
      std::string folder = "case" + std::to_string(files.size());
      fs::create_directories(temp.path() / folder / "demo");
      WriteSdkLocationFile(temp.File(folder + "/demo/app.lpi"), sdk, ndk);
      files.push_back(temp.File(folder + "/local.properties"));
      written.emplace_back(sdk, ndk);
    }
  }

  std::vector<std::string> args = {ORVA_PROPERTIES_READER_JAVA};
  args.insert(args.end(), files.begin(), files.end());
  const test::ProcessResult read = test::RunProcess(java, args, "");
  ASSERT_EQ(read.exit_code, 0) << read.err;

  // Compared file by file, so a failure names the path that came back different.
  std::vector<std::string> read_files;
  for (std::size_t at = 0; at < read.out.size();) {
    std::size_t next = read.out.find("file\n", at + 1);
    if (next == std::string::npos) next = read.out.size();
    read_files.push_back(read.out.substr(at, next - at));
    at = next;
  }
  ASSERT_EQ(read_files.size(), written.size()) << read.out;
  for (std::size_t i = 0; i < written.size(); ++i) {
    const auto& [sdk, ndk] = written[i];
    EXPECT_EQ(read_files[i], "file\n" + Hex("ndk.dir") + " " + Hex(ndk) + "\n" + Hex("sdk.dir") +
                                 " " + Hex(sdk) + "\n")
        << "sdk [" << Hex(sdk) << "] ndk [" << Hex(ndk) << "], file: " << ReadBytes(files[i]);
  }
}

// What the reader takes from a file: each key with its value, as the digits ReadProperties.java
// prints them.
using ReadBack = std::map<std::string, std::string>;

std::vector<ReadBack> ReadWithJava(const std::vector<std::string>& files) {
  std::vector<std::string> args = {ORVA_PROPERTIES_READER_JAVA};
  args.insert(args.end(), files.begin(), files.end());
  const test::ProcessResult read = test::RunProcess(ORVA_JAVA_EXE, args, "");
  EXPECT_EQ(read.exit_code, 0) << read.err;
  std::vector<ReadBack> read_back;
  std::size_t at = 0;
  while (at < read.out.size()) {
    const std::size_t end = read.out.find('\n', at);
    const std::string line = read.out.substr(at, end - at);
    at = end + 1;
    if (line == "file") {
      read_back.emplace_back();
    } else if (!read_back.empty()) {
      const std::size_t space = line.find(' ');
      read_back.back()[line.substr(0, space)] = line.substr(space + 1);
    }
  }
  return read_back;
}

// Each existing file of the table, written and read back as Gradle reads it: the two paths are
// the new ones and every other key is as the old file had it.
TEST(SdkLocationPropertiesReaderTest, JavaReadsTheNewPathsAndEveryOtherKeyAsBefore) {
  const std::string java = ORVA_JAVA_EXE;
  if (java.empty() || java.ends_with("NOTFOUND") || !fs::exists(java)) {
    GTEST_SKIP() << "no java found when the build was configured (scripts/install-deps.sh "
                    "installs openjdk-17-jdk-headless)";
  }
  TempDir temp;
  std::vector<std::string> files;
  for (const ExistingCase& c : kExistingCases) {
    const fs::path folder = temp.path() / c.name;
    fs::create_directories(folder / "demo");
    WriteBytes(folder / "old.properties", c.old_bytes);
    WriteBytes(folder / "local.properties", c.old_bytes);
    WriteSdkLocationFile(test::Utf8Name(folder / "demo" / "app.lpi"), kSdk, kNdk);
    files.push_back(test::Utf8Name(folder / "old.properties"));
    files.push_back(test::Utf8Name(folder / "local.properties"));
  }
  const std::vector<ReadBack> read_back = ReadWithJava(files);
  ASSERT_EQ(read_back.size(), files.size());
  for (std::size_t i = 0; i < std::size(kExistingCases); ++i) {
    SCOPED_TRACE(kExistingCases[i].name);
    ReadBack expected = read_back[2 * i];
    expected[Hex("sdk.dir")] = Hex(kSdk);
    expected[Hex("ndk.dir")] = Hex(kNdk);
    EXPECT_EQ(read_back[2 * i + 1], expected);
  }
}

// Random files of the pieces that logical lines are made of (continuations, odd and even runs of
// backslashes, CR, LF and CR LF, no final line end, comments, separators, escapes), each read by
// Java as it is and after the merge: the rules the merge's fuzz target checks it against
// (fuzz/properties_merge_check.h) read each file as Java does, and each merged file reads as the
// old one with the two new paths.
TEST(SdkLocationPropertiesReaderTest, RandomFilesMergeAsJavaReadsThem) {
  const std::string java = ORVA_JAVA_EXE;
  if (java.empty() || java.ends_with("NOTFOUND") || !fs::exists(java)) {
    GTEST_SKIP() << "no java found when the build was configured (scripts/install-deps.sh "
                    "installs openjdk-17-jdk-headless)";
  }
  static const char* const kPieces[] = {
      "\\", "\\",      "\\", "\r", "\n",           "\r\n",
      "\n", "\r\n",    " ",  "\t", "\f",           "=",
      ":",  "#",       "!",  "k",  "sdk.dir",      "ndk.dir",
      "u",  "\\u0041", "0",  "x",  "sdk.dir=/d\n", "ndk.dir=/d\r"};
  std::mt19937 random(1);  // the same files on every run
  TempDir temp;
  std::vector<std::string> texts;
  std::vector<std::string> files;
  while (texts.size() < 2000) {
    std::string text;
    for (std::size_t n = random() % 16; n > 0; --n) text += kPieces[random() % std::size(kPieces)];
    const std::vector<fuzz::JavaEntry> entries = fuzz::ReadAsJava(text);
    // Java refuses a whole file with a malformed escape.
    if (std::any_of(entries.begin(), entries.end(), [](const fuzz::JavaEntry& entry) {
          return entry.malformed_key || entry.malformed_value;
        })) {
      continue;
    }
    const std::string name = std::to_string(texts.size());
    WriteBytes(temp.path() / (name + ".old"), text);
    WriteBytes(temp.path() / (name + ".new"), MergeSdkLocationFile(text, kSdk, kNdk).content);
    files.push_back(temp.File(name + ".old"));
    files.push_back(temp.File(name + ".new"));
    texts.push_back(std::move(text));
  }
  const std::vector<ReadBack> read_back = ReadWithJava(files);
  ASSERT_EQ(read_back.size(), files.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE("file [" + Hex(texts[i]) + "]");
    ReadBack by_the_rules;
    for (const fuzz::JavaEntry& entry : fuzz::ReadAsJava(texts[i])) {
      by_the_rules[Hex(entry.key)] = Hex(entry.value);
    }
    EXPECT_EQ(read_back[2 * i], by_the_rules);
    ReadBack expected = read_back[2 * i];
    expected[Hex("sdk.dir")] = Hex(kSdk);
    expected[Hex("ndk.dir")] = Hex(kNdk);
    EXPECT_EQ(read_back[2 * i + 1], expected);
  }
}
#endif

}  // namespace
}  // namespace orva
