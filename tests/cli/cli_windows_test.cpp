// orva-transfer.exe as a real Windows process: its arguments come from the wide command line, so
// names outside the ANSI code page arrive whole, and what it writes is UTF-8.
#include <gtest/gtest.h>

#include "platform/windows_api.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/path_rules.h"
#include "platform/process_names.h"
#include "process_runner.h"
#include "test_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::Utf8Path;
using test::WriteBytes;

// Windows exit codes are unsigned.
struct Outcome {
  DWORD exit_code = 0xFFFFFFFF;
  std::string out;
  std::string err;
};

// Runs the program beside the tests with `args` (UTF-8), its output as the console wrote it.
Outcome RunTransfer(const std::vector<std::string>& args) {
  const std::string program = path_rules::FolderWithSeparator(platform::ExecutableFileName()) +
                              "..\\cli\\orva-transfer.exe";
  test::ProcessOptions options;
  options.keep_crlf = true;
  test::ProcessResult run = test::RunProcess(program, args, "", options);
  return {static_cast<DWORD>(run.exit_code), run.out, run.err};
}

const std::string kProject =
    "<?xml version=\"1.0\"?>\r\n"
    "<CONFIG>\r\n"
    "  <ProjectOptions>\r\n"
    "    <CustomData Count=\"2\">\r\n"
    "      <Item0 Name=\"BuildSystem\" Value=\"Gradle\"/>\r\n"
    "      <Item1 Name=\"SdkPath\" Value=\"C:\\Users\\\xC5\x81ukasz\\\xE4\xB8\xAD\\sdk\"/>\r\n"
    "    </CustomData>\r\n"
    "  </ProjectOptions>\r\n"
    "</CONFIG>\r\n";

// Its saved form: the same lines under a declaration that names the encoding.
const std::string kSaved =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + kProject.substr(kProject.find("<CONFIG>"));

// The names hold characters from several scripts, spaces and an apostrophe; no single ANSI
// code page holds them all.
const std::string kFolder = "D\xC3\xA9mo \xD0\xB4\xD0\xB5\xD0\xBC\xD0\xBE";
const std::string kFile = "\xC5\x81ukasz's \xE4\xB8\xAD\xE6\x96\x87.lpi";

TEST(CliWindowsTest, NonAsciiNamesReachTheProgramWhole) {
  TempDir dir;
  ASSERT_TRUE(fs::create_directory(dir.path() / Utf8Path(kFolder)));
  const std::string project = dir.File(kFolder + "\\" + kFile);
  WriteBytes(project, kProject);
  const std::string saved = dir.File(kFolder + "\\saved \xF0\x9F\x98\x80.lpi");

  Outcome outcome = RunTransfer({"resave", project, saved});
  EXPECT_EQ(outcome.err, "");
  ASSERT_EQ(outcome.exit_code, 0u);
  // The file under exactly the UTF-16 name asked for, in the saved form.
  EXPECT_TRUE(fs::exists(dir.path() / (std::wstring(L"D\u00E9mo \u0434\u0435\u043C\u043E")) /
                         L"saved \xD83D\xDE00.lpi"));
  EXPECT_EQ(ReadBytes(saved), kSaved);
}

TEST(CliWindowsTest, OutputIsUtf8) {
  TempDir dir;
  const std::string project = dir.File(kFile);
  WriteBytes(project, kProject);

  Outcome outcome = RunTransfer({"read", project});
  ASSERT_EQ(outcome.exit_code, 0u) << outcome.err;
  // The value's own bytes, Ł and 中 as UTF-8; lines end as the console's text mode ends them.
  EXPECT_NE(outcome.out.find("SdkPath=C:\\\\Users\\\\\xC5\x81ukasz\\\\\xE4\xB8\xAD\\\\sdk\r\n"),
            std::string::npos)
      << outcome.out;
}

TEST(CliWindowsTest, ErrorsNameTheFileInUtf8) {
  TempDir dir;
  const std::string missing = dir.File("missing " + kFile);
  Outcome outcome = RunTransfer({"read", missing});
  EXPECT_EQ(outcome.exit_code, 1u);
  EXPECT_NE(outcome.err.find(missing + ": not an existing file"), std::string::npos) << outcome.err;
}

// Quotes, trailing backslashes and empty arguments come through CommandLineToArgvW unchanged:
// an argument that is not a file is reported back as given.
TEST(CliWindowsTest, ArgumentsKeepQuotesAndBackslashes) {
  const std::string odd = "a \"quoted\" name\\\\";
  Outcome outcome = RunTransfer({"read", odd});
  EXPECT_EQ(outcome.exit_code, 1u);
  EXPECT_NE(outcome.err.find(odd + ": not an existing file"), std::string::npos) << outcome.err;
  EXPECT_EQ(RunTransfer({"read", "", "x"}).exit_code, 2u);
}

// An argument with a lone surrogate has no UTF-8 form; turned into U+FFFD it would name the
// other file beside it. The program refuses it instead of reading that file.
TEST(CliWindowsTest, ArgumentWithoutUtf8FormIsRefused) {
  TempDir dir;
  WriteBytes(dir.path() / L"a\uFFFD.lpi", kProject);
  const std::wstring program =
      test::Utf8Path(path_rules::FolderWithSeparator(platform::ExecutableFileName()) +
                     "..\\cli\\orva-transfer.exe")
          .wstring();
  std::wstring command_line =
      L"\"" + program + L"\" read \"" + dir.path().wstring() + L"\\a\xD800.lpi\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                               CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process));
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  EXPECT_EQ(code, 2u);
}

// The folder walk takes names outside every ANSI code page whole and leaves out folders hidden by
// their attribute; the dry run beside it writes nothing.
TEST(CliWindowsTest, FolderOfDemosWithHiddenFolder) {
  TempDir dir;
  const std::string source = dir.File("source.lpi");
  WriteBytes(source, kProject);
  const fs::path tree = dir.path() / Utf8Path(kFolder);
  for (const char* folder : {"one\\app", "hidden\\app"}) {
    fs::create_directories(tree / folder);
  }
  const std::string demo = test::Utf8Name(tree / "one" / "app" / Utf8Path(kFile));
  const std::string hidden = test::Utf8Name(tree / "hidden" / "app" / "h.lpi");
  WriteBytes(demo, kProject);
  WriteBytes(hidden, kProject);
  ASSERT_TRUE(::SetFileAttributesW((tree / "hidden").c_str(), FILE_ATTRIBUTE_HIDDEN));

  Outcome dry = RunTransfer({"write", "--dry-run", "--from", source, test::Utf8Name(tree)});
  EXPECT_EQ(dry.exit_code, 0u) << dry.err;
  EXPECT_NE(dry.out.find(demo + "\r\n"), std::string::npos) << dry.out;
  EXPECT_EQ(dry.out.find("h.lpi"), std::string::npos) << dry.out;
  EXPECT_FALSE(fs::exists(tree / "one" / "local.properties"));
  EXPECT_EQ(ReadBytes(demo), kProject);

  Outcome run = RunTransfer({"write", "--verbose", "--from", source, test::Utf8Name(tree)});
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  EXPECT_EQ(run.out, demo + ": written\r\n");
  EXPECT_EQ(ReadBytes(demo), kSaved);
  EXPECT_TRUE(fs::exists(tree / "one" / "local.properties"));
  EXPECT_EQ(ReadBytes(hidden), kProject);
  EXPECT_FALSE(fs::exists(tree / "hidden" / "local.properties"));
}

// A demo named in another letter case than its numbered backups (which Windows takes for the
// same names): the next number follows theirs, and no older backup is written over.
TEST(CliWindowsTest, NumberedBackupsSeeNamesInAnotherLetterCase) {
  struct Case {
    const char* what;
    std::string file;   // as it is in the folder, with its backups
    std::string given;  // as the user names it
    std::string control;
  };
  const std::vector<Case> cases = {
      {"ASCII", "demo.lpi", "DEMO.LPI", "--backup=numbered"},
      {"beyond ASCII", "D\xC3\xA9mo \xD0\xB4\xD0\xB5\xD0\xBC\xD0\xBE.lpi",
       "D\xC3\x89MO \xD0\x94\xD0\x95\xD0\x9C\xD0\x9E.LPI", "--backup=existing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string source = dir.File("source.lpi");
    WriteBytes(source, kProject);
    fs::create_directory(dir.path() / "app");
    WriteBytes(dir.File("app\\" + c.file), kProject);
    WriteBytes(dir.File("app\\" + c.file + ".~1~"), "the first backup");
    WriteBytes(dir.File("app\\" + c.file + ".~2~"), "the second backup");

    Outcome run = RunTransfer({"write", c.control, "--from", source, dir.File("app\\" + c.given)});
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(ReadBytes(dir.File("app\\" + c.file + ".~1~")), "the first backup");
    EXPECT_EQ(ReadBytes(dir.File("app\\" + c.file + ".~2~")), "the second backup");
    EXPECT_EQ(ReadBytes(dir.File("app\\" + c.file + ".~3~")), kProject);
    EXPECT_EQ(ReadBytes(dir.File("app\\" + c.file)), kSaved);
    EXPECT_EQ(test::NamesIn(dir.path() / "app").size(), 4u);
  }
}

// Windows drops the dots and spaces that end a name: a suffix that ends so is the suffix without
// them. One that then ends in a project file's extension is refused as that one is (a later walk
// would take the backups for demos), and one of only dots and spaces, which would name the file
// itself, is the default "~".
TEST(CliWindowsTest, BackupSuffixAsTheSystemStoresIt) {
  struct Case {
    const char* what;
    std::string suffix;
    DWORD exit_code;
    std::vector<std::string> names;  // in the demo's folder afterwards, the backup second
  };
  const std::vector<Case> cases = {
      {"extension and dot", ".lpi.", 2, {"demo.lpi"}},
      {"extension and space", ".lpi ", 2, {"demo.lpi"}},
      {"extension in capitals and more", ".CTPR. . ", 2, {"demo.lpi"}},
      {"only a dot", ".", 0, {"demo.lpi", "demo.lpi~"}},
      {"only dots and spaces", ". . ", 0, {"demo.lpi", "demo.lpi~"}},
      {"ordinary with a dot", ".old.", 0, {"demo.lpi", "demo.lpi.old"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string source = dir.File("source.lpi");
    WriteBytes(source, kProject);
    fs::create_directories(dir.path() / "tree" / "app");
    const std::string demo = dir.File("tree\\app\\demo.lpi");
    WriteBytes(demo, kProject);

    Outcome run = RunTransfer({"write", "-b", "-S", c.suffix, "--from", source, dir.File("tree")});
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    if (c.exit_code == 2) {
      EXPECT_NE(run.err.find("invalid backup suffix '" + c.suffix + "'"), std::string::npos)
          << run.err;
      EXPECT_EQ(ReadBytes(demo), kProject);
    } else {
      EXPECT_EQ(ReadBytes(demo), kSaved);
      EXPECT_EQ(ReadBytes(dir.File("tree\\app\\" + c.names[1])), kProject);
    }
    // No backup a later walk would take for a demo.
    EXPECT_EQ(test::NamesIn(dir.path() / "tree" / "app"), c.names);
  }
}

// Unix links in a walked tree, which Wine shows as a plain file and a plain folder: neither is
// taken (whose they are cannot be told, so they count as no one's, as links Windows reports do),
// and the files they stand for, outside the tree, keep their bytes and their names, with backups
// and without.
TEST(CliWindowsTest, WalkTakesNoUnixLink) {
  for (const bool backups : {false, true}) {
    SCOPED_TRACE(backups ? "with backups" : "without backups");
    TempDir dir;
    const std::string source = dir.File("source.lpi");
    WriteBytes(source, kProject);
    WriteBytes(dir.path() / "outside.lpi", kProject);
    fs::create_directories(dir.path() / "elsewhere" / "app");
    WriteBytes(dir.path() / "elsewhere" / "app" / "other.lpi", kProject);
    fs::create_directories(dir.path() / "tree" / "app");
    WriteBytes(dir.path() / "tree" / "app" / "own.lpi", kProject);
    test::UnixLink file_link(dir.path() / "tree" / "app", "../../outside.lpi", "demo.lpi");
    test::UnixLink folder_link(dir.path() / "tree", "../elsewhere", "linked");
    if (!file_link.made() || !folder_link.made()) {
      GTEST_SKIP() << "no Unix links here (Windows itself)";
    }
    std::vector<std::string> args = {"write", "--verbose", "--from", source, dir.File("tree")};
    if (backups) args.insert(args.begin() + 1, "-b");
    Outcome run = RunTransfer(args);
    EXPECT_EQ(run.exit_code, 0u) << run.err;
    EXPECT_EQ(run.out, dir.File("tree\\app\\own.lpi") + ": written\r\n");
    EXPECT_EQ(ReadBytes(dir.path() / "tree" / "app" / "own.lpi"), kSaved);
    // The links are still links: they read as the files they stand for, which are unchanged.
    EXPECT_EQ(ReadBytes(dir.path() / "tree" / "app" / "demo.lpi"), kProject);
    EXPECT_EQ(ReadBytes(dir.path() / "outside.lpi"), kProject);
    EXPECT_EQ(ReadBytes(dir.path() / "elsewhere" / "app" / "other.lpi"), kProject);
    EXPECT_EQ(test::NamesIn(dir.path()),
              (std::vector<std::string>{"elsewhere", "outside.lpi", "source.lpi", "tree"}));
    EXPECT_EQ(test::NamesIn(dir.path() / "elsewhere" / "app"),
              std::vector<std::string>{"other.lpi"});
    EXPECT_EQ(test::NamesIn(dir.path() / "elsewhere"), std::vector<std::string>{"app"});
  }
}

// A run killed before its final move leaves its complete new file beside the file under the
// first free of eight names fixed for the file's name ("~orva", a hash of the name in upper case,
// the number); the next write of that file removes such leftovers, of the project file and of
// local.properties alike, and the dry run removes nothing. What only stands under those names
// stays: a folder, a file with a second name, a file another program holds open, a Unix link
// with the file it stands for, and names of another form.
TEST(CliWindowsTest, LeftoverOfAKilledRunIsRemovedByTheNextWrite) {
  TempDir dir;
  const std::string source = dir.File("source.lpi");
  WriteBytes(source, kProject);
  const fs::path app = dir.path() / "demo" / "app";
  fs::create_directories(app);
  WriteBytes(app / "demo.lpi", kProject);
  const std::string stem = "~orva964b90e7-";
  WriteBytes(app / (stem + "0.tmp"), "a killed run's new file");
  fs::create_directory(app / (stem + "1.tmp"));
  WriteBytes(app / (stem + "1.tmp") / "inside", "x");
  WriteBytes(app / (stem + "2.tmp"), "two names");
  ASSERT_TRUE(
      ::CreateHardLinkW((app / "second-name").c_str(), (app / (stem + "2.tmp")).c_str(), nullptr));
  WriteBytes(app / (stem + "3.tmp"), "held open");
  WriteBytes(dir.path() / "outside.txt", "outside");
  test::UnixLink unix_link(app, "../../outside.txt", stem + "4.tmp");
  if (!unix_link.made()) GTEST_SKIP() << "no Unix links here (Windows itself)";
  WriteBytes(app / (stem + "7.tmp"), "another killed run's new file");
  for (const char* name : {"~orva964b90e7-8.tmp", "~orva964b90e8-0.tmp", "~orva964b90e7-0.tmp.txt",
                           "~orva12345678.tmp"}) {
    WriteBytes(app / name, "not a leftover");
  }
  WriteBytes(dir.path() / "demo" / "~orva11b3fdff-0.tmp", "local.properties' leftover");
  const std::vector<std::string> before = test::NamesIn(app);
  std::vector<std::string> expected = before;
  for (const std::string& gone : {stem + "0.tmp", stem + "7.tmp"}) {
    expected.erase(std::find(expected.begin(), expected.end(), gone));
  }

  HANDLE holder = ::CreateFileW((app / (stem + "3.tmp")).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const Outcome dry =
      RunTransfer({"write", "--dry-run", "--from", source, dir.File("demo\\app\\demo.lpi")});
  EXPECT_EQ(dry.exit_code, 0u) << dry.err;
  EXPECT_EQ(test::NamesIn(app), before);
  const Outcome run = RunTransfer({"write", "--from", source, dir.File("demo\\app\\demo.lpi")});
  ::CloseHandle(holder);
  EXPECT_EQ(run.exit_code, 0u) << run.err;
  EXPECT_EQ(ReadBytes(app / "demo.lpi"), kSaved);
  EXPECT_EQ(test::NamesIn(app), expected);
  EXPECT_EQ(test::NamesIn(dir.path() / "demo"),
            (std::vector<std::string>{"app", "local.properties"}));
  EXPECT_EQ(ReadBytes(app / (stem + "1.tmp") / "inside"), "x");
  EXPECT_EQ(ReadBytes(app / "second-name"), "two names");
  EXPECT_EQ(ReadBytes(app / (stem + "3.tmp")), "held open");
  EXPECT_EQ(ReadBytes(app / (stem + "4.tmp")), "outside");
  EXPECT_EQ(ReadBytes(dir.path() / "outside.txt"), "outside");
  EXPECT_EQ(ReadBytes(app / "~orva12345678.tmp"), "not a leftover");
}

// The version resource carries the version --version prints.
TEST(CliWindowsTest, VersionResourceMatchesVersion) {
  const std::wstring program =
      Utf8Path(path_rules::FolderWithSeparator(platform::ExecutableFileName()) +
               "..\\cli\\orva-transfer.exe")
          .wstring();
  DWORD ignored = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(program.c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<char> info(size);
  ASSERT_TRUE(::GetFileVersionInfoW(program.c_str(), 0, size, info.data()));
  wchar_t* text = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\FileVersion",
                               reinterpret_cast<void**>(&text), &length));
  ASSERT_GT(length, 0u);
  const std::wstring version(text);
  EXPECT_EQ(test::Utf8Name(fs::path(version)), ORVA_PROJECT_VERSION);
  EXPECT_EQ(RunTransfer({"--version"}).out, "orva-transfer " ORVA_PROJECT_VERSION "\r\n");
}

}  // namespace
}  // namespace orva
