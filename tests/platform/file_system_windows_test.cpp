// The Win32 file layer on real files: the read-only attribute, share modes, UTF-16 names and the
// system's own error texts.
#include <gtest/gtest.h>

#include "platform/windows_api.h"
// The access lists' functions and their text form.
#include <aclapi.h>
#include <sddl.h>
// windows.h maps SetCurrentDirectory to its A or W form; the file layer has one of that name.
#undef SetCurrentDirectory

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "errors.h"
#include "in_out_codes.h"
#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/folder_listing.h"
#include "platform/path_rules.h"
#include "platform/process_names.h"
#include "platform/staged_file.h"
#include "platform/wide_text_windows.h"
#include "project_files.h"
#include "sdk_location_file.h"
#include "test_support.h"
#include "xml_reader.h"

namespace orva::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::Utf8Name;
using test::WriteBytes;

// The names in a folder exactly as the system holds them (UTF-16), to see both that a name
// arrived unchanged and that no temporary file stayed behind.
std::vector<std::wstring> Listing(const fs::path& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((folder.wstring() + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  std::sort(names.begin(), names.end());
  return names;
}

DWORD Attributes(const fs::path& file) { return ::GetFileAttributesW(file.c_str()); }

// Another program's handle on a file, open for as long as the test needs it.
class OtherHandle {
 public:
  OtherHandle(const fs::path& file, DWORD access, DWORD share)
      : handle_(::CreateFileW(file.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  OtherHandle(const OtherHandle&) = delete;
  OtherHandle& operator=(const OtherHandle&) = delete;
  ~OtherHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// The read-only attribute is refused by the layer itself, so that it holds even where the
// system underneath would let a rename replace the file (Wine run by root).
TEST(ReplaceFileWholeWindowsTest, ReadOnlyAttributeRefusedAndUnchanged) {
  TempDir dir;
  const fs::path file = dir.path() / "locked.lpi";
  WriteBytes(file, "keep me");
  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));

  EXPECT_EQ(ReplaceFileWhole(Utf8Name(file), "lost"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadBytes(file), "keep me");
  EXPECT_NE(Attributes(file) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::wstring>{L"locked.lpi"});
  EXPECT_EQ(in_out_codes::native::InOutCode(ReplaceFileWhole(Utf8Name(file), "")),
            InOutErrorCode::kAccessDenied);
}

TEST(ReplaceFileWholeWindowsTest, ReplacesWholeAndKeepsAttributes) {
  TempDir dir;
  const fs::path file = dir.path() / "project.lpi";
  WriteBytes(file, std::string(100000, 'o'));
  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));

  ASSERT_EQ(ReplaceFileWhole(Utf8Name(file), "short"), 0);
  EXPECT_EQ(ReadBytes(file), "short");
  EXPECT_NE(Attributes(file) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::wstring>{L"project.lpi"});
}

TEST(ReplaceFileWholeWindowsTest, CreatesNewFileAndLeavesNothingBeside) {
  TempDir dir;
  const std::string file = dir.File("new.lpi");
  ASSERT_EQ(ReplaceFileWhole(file, std::string("a\0b\r\n", 5)), 0);
  EXPECT_EQ(ReadBytes(file), std::string("a\0b\r\n", 5));
  ASSERT_EQ(ReplaceFileWhole(dir.File("empty.lpi"), ""), 0);
  EXPECT_EQ(ReadBytes(dir.File("empty.lpi")), "");
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::wstring>{L"empty.lpi", L"new.lpi"}));
}

// A file that another program makes at a name that was free when the write began is left as
// that program wrote it, and the write's own new file goes.
TEST(ReplaceFileWholeWindowsTest, FileMadeMeanwhileAtAFreeNameIsLeftAsItIs) {
  TempDir dir;
  const fs::path file = dir.path() / "local.properties";
  StagedFile staged;
  ASSERT_EQ(staged.Open(Utf8Name(file)), 0);
  ASSERT_EQ(staged.Write("ours", 4), 0);
  WriteBytes(file, "theirs");
  const ErrorCode code = staged.Commit();
  EXPECT_EQ(ErrorText(code), "created by another program meanwhile, left as that program wrote it");
  EXPECT_EQ(in_out_codes::native::InOutCode(code), InOutErrorCode::kNone);
  EXPECT_EQ(ReadBytes(file), "theirs");
  EXPECT_EQ(Listing(dir.path()), std::vector<std::wstring>{L"local.properties"});
}

TEST(ReplaceFileWholeWindowsTest, FolderInPlaceRefusedAndKept) {
  TempDir dir;
  fs::create_directory(dir.path() / "project.lpi");
  WriteBytes(dir.path() / "project.lpi" / "inside", "x");
  EXPECT_EQ(ReplaceFileWhole(dir.File("project.lpi"), "data"), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(fs::is_directory(dir.path() / "project.lpi"));
  EXPECT_EQ(ReadBytes(dir.path() / "project.lpi" / "inside"), "x");
  EXPECT_EQ(Listing(dir.path()), std::vector<std::wstring>{L"project.lpi"});
}

TEST(ReplaceFileWholeWindowsTest, DeviceIsNotReplaced) {
  TempDir dir;
  const std::string before = CurrentDirectory();
  ASSERT_EQ(SetCurrentDirectory(Utf8Name(dir.path())), 0);
  EXPECT_NE(ReplaceFileWhole("NUL", "data"), 0);
  ASSERT_EQ(SetCurrentDirectory(before), 0);
  EXPECT_TRUE(Listing(dir.path()).empty());
}

TEST(ReplaceFileWholeWindowsTest, MissingFolderRefused) {
  TempDir dir;
  EXPECT_EQ(ReplaceFileWhole(dir.File("missing\\project.lpi"), "data"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(ReplaceFileWhole("", "data"), ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(Listing(dir.path()).empty());
}

// A file another program holds without letting others write it is "in use": refused before
// anything is written, and kept.
TEST(ReplaceFileWholeWindowsTest, FileInUseRefusedAndUnchanged) {
  TempDir dir;
  const fs::path file = dir.path() / "open.lpi";
  WriteBytes(file, "keep me");
  {
    OtherHandle reader(file, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.valid());
    ErrorCode code = ReplaceFileWhole(Utf8Name(file), "lost");
    EXPECT_EQ(code, ERROR_SHARING_VIOLATION);
    EXPECT_EQ(in_out_codes::native::InOutCode(code), InOutErrorCode::kAccessDenied);
  }
  EXPECT_EQ(ReadBytes(file), "keep me");
  EXPECT_EQ(Listing(dir.path()), std::vector<std::wstring>{L"open.lpi"});
  EXPECT_EQ(ReplaceFileWhole(Utf8Name(file), "now"), 0);
  EXPECT_EQ(ReadBytes(file), "now");
}

// The access list of a file as text (its owner and its list).
std::wstring AccessList(const fs::path& file) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
    return L"(none)";
  }
  wchar_t* text = nullptr;
  ::ConvertSecurityDescriptorToStringSecurityDescriptorW(
      descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &text,
      nullptr);
  std::wstring list = text != nullptr ? text : L"(none)";
  ::LocalFree(text);
  ::LocalFree(descriptor);
  return list;
}

// The new file takes over the old one's access list, as ReplaceFileW gives it on Windows (Wine
// keeps the list as the file's mode).
TEST(ReplaceFileWholeWindowsTest, KeepsTheAccessList) {
  TempDir dir;
  const fs::path file = dir.path() / "shared.lpi";
  WriteBytes(file, "old");
  const std::wstring before = AccessList(file);
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;;FA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr));
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL list = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted));
  ASSERT_EQ(::SetNamedSecurityInfoW(const_cast<wchar_t*>(file.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, list, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  ::LocalFree(descriptor);
  const std::wstring set = AccessList(file);
  ASSERT_NE(set, before);

  ASSERT_EQ(ReplaceFileWhole(Utf8Name(file), "new"), 0);
  EXPECT_EQ(ReadBytes(file), "new");
  EXPECT_EQ(AccessList(file), set);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::wstring>{L"shared.lpi"});
}

// Another program that holds the old file open while it lets others write and remove it does not
// stop the replace, as it does not stop ReplaceFileW; its handle keeps the old file, which goes
// when that handle closes.
TEST(ReplaceFileWholeWindowsTest, FileOpenElsewhereWithSharingReplaced) {
  TempDir dir;
  const fs::path file = dir.path() / "open.lpi";
  WriteBytes(file, "old");
  {
    OtherHandle reader(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(reader.valid());
    ASSERT_EQ(ReplaceFileWhole(Utf8Name(file), "new"), 0);
    EXPECT_EQ(ReadBytes(file), "new");
  }
  EXPECT_EQ(ReadBytes(file), "new");
  EXPECT_EQ(Listing(dir.path()), std::vector<std::wstring>{L"open.lpi"});
}

// Under Wine a Unix link looks like the very file it stands for. Replacing it never removes or
// changes that file (ReplaceFileW removed it, outside the folder named): the name gets the new
// file. Held open elsewhere, it is refused rather than removed through the link.
TEST(ReplaceFileWholeWindowsTest, UnixLinkIsReplacedNeverTheFileItStandsFor) {
  TempDir dir;
  fs::create_directory(dir.path() / "tree");
  WriteBytes(dir.path() / "outside.lpi", "outside");
  test::UnixLink unix_link(dir.path() / "tree", "../outside.lpi", "link.lpi");
  if (!unix_link.made()) GTEST_SKIP() << "no Unix links here (Windows itself)";
  const fs::path link = dir.path() / "tree" / "link.lpi";
  ASSERT_EQ(ReadBytes(link), "outside");
  {
    OtherHandle reader(link, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(reader.valid());
    EXPECT_NE(ReplaceFileWhole(Utf8Name(link), "new"), 0);
  }
  EXPECT_EQ(ReadBytes(dir.path() / "outside.lpi"), "outside");
  EXPECT_EQ(Listing(dir.path() / "tree"), std::vector<std::wstring>{L"link.lpi"});

  EXPECT_EQ(ReplaceFileWhole(Utf8Name(link), "new"), 0);
  EXPECT_EQ(ReadBytes(dir.path() / "outside.lpi"), "outside");
  EXPECT_EQ(ReadBytes(link), "new");
  EXPECT_EQ(Listing(dir.path() / "tree"), std::vector<std::wstring>{L"link.lpi"});
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::wstring>{L"outside.lpi", L"tree"}));
}

// Such a link is known for one apart from the listing, which shows it as a plain file, and a
// name found as a plain file that turns out to be one is refused as a link Windows reports would
// be.
TEST(FolderListingWindowsTest, UnixLinksListedAsPlainAreToldApart) {
  TempDir dir;
  fs::create_directories(dir.path() / "tree" / "folder");
  WriteBytes(dir.path() / "tree" / "plain.lpi", "plain");
  WriteBytes(dir.path() / "outside.lpi", "outside");
  test::UnixLink unix_link(dir.path() / "tree", "../outside.lpi", "link.lpi");
  if (!unix_link.made()) GTEST_SKIP() << "no Unix links here (Windows itself)";
  Folder tree;
  ASSERT_EQ(Folder::Open(Utf8Name(dir.path() / "tree"), tree), 0);
  std::vector<FolderEntry> entries;
  ASSERT_EQ(ListFolder(tree, entries), 0);
  std::sort(entries.begin(), entries.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  ASSERT_EQ(entries.size(), 3u);
  const std::vector<std::pair<std::string, bool>> expected = {
      {"folder", false}, {"link.lpi", true}, {"plain.lpi", false}};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    EXPECT_EQ(entries[i].name, expected[i].first);
    EXPECT_EQ(entries[i].is_link || IsUnlistedLink(tree, entries[i]), expected[i].second);
  }

  StagedFile staged;
  EXPECT_EQ(staged.Open(FileAt{tree, "link.lpi", false}), ChangedSinceFoundError());
  std::string read;
  EXPECT_EQ(ReadWholeFile(FileAt{tree, "link.lpi", false}, read), ChangedSinceFoundError());
  EXPECT_EQ(KeepCopy(FileAt{tree, "link.lpi", false}, "link.lpi~"), ChangedSinceFoundError());
  ASSERT_EQ(staged.Open(FileAt{tree, "plain.lpi", false}), 0);
  staged.Discard();
  EXPECT_EQ(ReadBytes(dir.path() / "outside.lpi"), "outside");
  EXPECT_EQ(Listing(dir.path() / "tree"),
            (std::vector<std::wstring>{L"folder", L"link.lpi", L"plain.lpi"}));
}

// A copy kept beside a file is finished by the staged file's own steps: it takes the file's hidden
// and archive attributes but not its read-only one, so that the next backup may replace it, over
// an older backup or at a free name. Without replacing, a name taken keeps what stands there and
// the copy takes the next free name. Nothing is left beside the files.
struct KeptCopyWindowsCase {
  const char* name;
  friend void PrintTo(const KeptCopyWindowsCase& c, std::ostream* os) { *os << c.name; }
  DWORD attributes;  // the file's
  bool older_there;  // an older backup at the first name
  bool replace;      // placed over the first name, else only at a free name
  DWORD kept;        // of the file's attributes, those the copy has
};

class KeptCopyWindowsTest : public ::testing::TestWithParam<KeptCopyWindowsCase> {};

TEST_P(KeptCopyWindowsTest, CopyTakesTheFilesBytesAndAttributes) {
  const KeptCopyWindowsCase& c = GetParam();
  TempDir dir;
  const fs::path file = dir.path() / "demo.lpi";
  const fs::path first = dir.path() / "demo.lpi.~1~";
  const std::string bytes(100000, 'd');  // more than one buffer's worth
  WriteBytes(file, bytes);
  if (c.older_there) WriteBytes(first, "older");
  ASSERT_TRUE(::SetFileAttributesW(file.c_str(), c.attributes));
  FileAt at;
  ASSERT_EQ(OpenFileAt(Utf8Name(file), at), 0);
  KeptCopy copy;
  ASSERT_EQ(copy.Make(at), 0);
  fs::path placed = first;
  const ErrorCode code = copy.Place("demo.lpi.~1~", c.replace);
  if (c.older_there && !c.replace) {
    EXPECT_TRUE(IsNameTaken(code)) << ErrorText(code);
    EXPECT_EQ(ReadBytes(first), "older");
    placed = dir.path() / "demo.lpi.~2~";
    ASSERT_EQ(copy.Place("demo.lpi.~2~", false), 0);
  } else {
    ASSERT_EQ(code, 0) << ErrorText(code);
  }
  EXPECT_EQ(ReadBytes(placed), bytes);
  const DWORD copied = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY;
  EXPECT_EQ(Attributes(placed) & copied, c.kept);
  // The copy kept, being writable, gives way to the next one.
  ASSERT_EQ(KeepCopy(at, Utf8Name(placed.filename())), 0);
  EXPECT_EQ(ReadBytes(placed), bytes);
  std::vector<std::wstring> expected = {L"demo.lpi", L"demo.lpi.~1~"};
  if (placed != first) expected.push_back(L"demo.lpi.~2~");
  EXPECT_EQ(Listing(dir.path()), expected);
  ::SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptCopyWindowsTest,
    ::testing::Values(KeptCopyWindowsCase{"HiddenFileOverAnOlderBackup", FILE_ATTRIBUTE_HIDDEN,
                                          true, true, FILE_ATTRIBUTE_HIDDEN},
                      KeptCopyWindowsCase{"ReadOnlyFileOverAnOlderBackup", FILE_ATTRIBUTE_READONLY,
                                          true, true, 0},
                      KeptCopyWindowsCase{"HiddenFileAtAFreeName", FILE_ATTRIBUTE_HIDDEN, false,
                                          false, FILE_ATTRIBUTE_HIDDEN},
                      KeptCopyWindowsCase{"NextFreeNameWhereOneIsTaken", FILE_ATTRIBUTE_NORMAL,
                                          true, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The eight names a new file of "demo.lpi" (in any letter case) takes first: fixed for the name,
// so that the next write of that file finds a killed run's leftover by looking at them.
std::wstring DemoNewFileName(int number) {
  return L"~orva964b90e7-" + std::to_wstring(number) + L".tmp";
}

// What a killed run left under those names goes before the next write of that file makes its
// own; what only stands there goes nowhere: a folder, a file with a second name, a file another
// handle holds open (even one that lets others remove it), a Unix link and the file it stands
// for, another user's file (where the test may give one away: run by root under Wine), and names
// of another form. The new file then takes the first free name.
TEST(LeftoverWindowsTest, KilledRunsNewFileGoesLookalikesStay) {
  TempDir dir;
  fs::create_directory(dir.path() / "app");
  const fs::path app = dir.path() / "app";
  WriteBytes(app / "demo.lpi", "old");
  WriteBytes(app / DemoNewFileName(0), "a killed run's new file");
  fs::create_directory(app / DemoNewFileName(1));
  WriteBytes(app / DemoNewFileName(1) / "inside", "x");
  WriteBytes(app / DemoNewFileName(2), "two names");
  ASSERT_TRUE(::CreateHardLinkW((app / "second-name").c_str(), (app / DemoNewFileName(2)).c_str(),
                                nullptr));
  WriteBytes(app / DemoNewFileName(3), "held open");
  WriteBytes(dir.path() / "outside.txt", "outside");
  test::UnixLink unix_link(app, "../outside.txt", test::Utf8Name(DemoNewFileName(4)));
  if (!unix_link.made()) GTEST_SKIP() << "no Unix links here (Windows itself)";
  WriteBytes(app / DemoNewFileName(5), "another user's");
  const bool given = test::GiveToUnixUser(app, test::Utf8Name(DemoNewFileName(5)), 12345);
  if (!given) fs::remove(app / DemoNewFileName(5));
  WriteBytes(app / DemoNewFileName(6), "another killed run's new file");
  for (const wchar_t* name : {L"~orva964b90e7-8.tmp", L"~orva964b90e8-0.tmp",
                              L"~orva964b90e7-0.tmp.txt", L"~orva12345678.tmp"}) {
    WriteBytes(app / name, "not a leftover");
  }
  std::vector<std::wstring> expected = Listing(app);
  for (const int gone : {0, 6}) {
    expected.erase(std::find(expected.begin(), expected.end(), DemoNewFileName(gone)));
  }
  {
    OtherHandle holder(app / DemoNewFileName(3), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    ASSERT_TRUE(holder.valid());
    StagedFile staged;
    ASSERT_EQ(staged.Open(Utf8Name(app / "DEMO.LPI")), 0);
    std::vector<std::wstring> during = expected;
    during.push_back(DemoNewFileName(0));
    std::sort(during.begin(), during.end());
    EXPECT_EQ(Listing(app), during);
    ASSERT_EQ(staged.Write("new", 3), 0);
    ASSERT_EQ(staged.Commit(), 0);
  }
  EXPECT_EQ(Listing(app), expected);
  EXPECT_EQ(ReadBytes(app / "demo.lpi"), "new");
  EXPECT_EQ(ReadBytes(app / DemoNewFileName(1) / "inside"), "x");
  EXPECT_EQ(ReadBytes(app / DemoNewFileName(2)), "two names");
  EXPECT_EQ(ReadBytes(app / "second-name"), "two names");
  EXPECT_EQ(ReadBytes(app / DemoNewFileName(3)), "held open");
  EXPECT_EQ(ReadBytes(app / DemoNewFileName(4)), "outside");
  EXPECT_EQ(ReadBytes(dir.path() / "outside.txt"), "outside");
  EXPECT_EQ(ReadBytes(app / L"~orva12345678.tmp"), "not a leftover");
  if (given) {
    EXPECT_EQ(ReadBytes(app / DemoNewFileName(5)), "another user's");
  }
}

// The new file of a write still going is no leftover to another write of the same file, also
// while it commits: it is held, shared with no one, from its creation until it has its name, so
// that nothing can remove it in between.
TEST(LeftoverWindowsTest, NewFileOfARunningWriteIsLeftToIt) {
  TempDir dir;
  const fs::path file = dir.path() / "demo.lpi";
  WriteBytes(file, "old");
  StagedFile first;
  ASSERT_EQ(first.Open(Utf8Name(file)), 0);
  ASSERT_EQ(first.Write("first", 5), 0);
  ASSERT_EQ(first.Finish(), 0);
  EXPECT_FALSE(::DeleteFileW((dir.path() / DemoNewFileName(0)).c_str()));
  StagedFile second;
  ASSERT_EQ(second.Open(Utf8Name(file)), 0);
  EXPECT_EQ(Listing(dir.path()),
            (std::vector<std::wstring>{L"demo.lpi", DemoNewFileName(0), DemoNewFileName(1)}));
  ASSERT_EQ(second.Write("second", 6), 0);
  ASSERT_EQ(second.Commit(), 0);
  EXPECT_EQ(ReadBytes(file), "second");
  ASSERT_EQ(first.Commit(), 0);
  EXPECT_EQ(ReadBytes(file), "first");
  EXPECT_EQ(Listing(dir.path()), std::vector<std::wstring>{L"demo.lpi"});

  // Another thread removes whatever stands at the first name, as fast as it can, while writes
  // replace the file and make it anew: each keeps its new file to the end.
  std::atomic<bool> done{false};
  std::atomic<int> removed{0};
  std::thread remover([&] {
    const std::wstring name = (dir.path() / DemoNewFileName(0)).wstring();
    while (!done) {
      if (::DeleteFileW(name.c_str())) ++removed;
    }
  });
  int failed = 0;
  for (int round = 0; round < 200; ++round) {
    if (round % 2 == 1) fs::remove(file);
    const std::string bytes = "round " + std::to_string(round);
    if (ReplaceFileWhole(Utf8Name(file), bytes) != 0 || ReadBytes(file) != bytes) ++failed;
  }
  done = true;
  remover.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(removed, 0);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::wstring>{L"demo.lpi"});
}

// A NUL would cut the name short and name another file; bytes that are not UTF-8 name no file.
TEST(ReplaceFileWholeWindowsTest, NamesThatAreNoNamesRefused) {
  TempDir dir;
  const std::string with_nul = dir.File("a.lpi") + std::string(1, '\0') + ".txt";
  EXPECT_EQ(ReplaceFileWhole(with_nul, "x"), ERROR_INVALID_NAME);
  const std::string not_utf8 = Utf8Name(dir.path()) + "\\bad\xFF.lpi";
  EXPECT_EQ(ReplaceFileWhole(not_utf8, "x"), ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_FALSE(IsExistingFile(not_utf8));
  EXPECT_TRUE(Listing(dir.path()).empty());
}

// Names convert exactly or not at all; text to show gets U+FFFD for what does not convert.
TEST(WideTextWindowsTest, NamesAreRefusedWhereTextIsReplaced) {
  struct ToWideCase {
    std::string utf8;
    ErrorCode name_code;
    std::wstring name;  // when name_code is 0
    std::wstring text;
  };
  const std::vector<ToWideCase> to_wide = {
      {"", 0, L"", L""},
      {"plain.lpi", 0, L"plain.lpi", L"plain.lpi"},
      {"\xC5\x81\xE4\xB8\xAD\xF0\x9F\x98\x80", 0, L"\u0141\u4E2D\U0001F600",
       L"\u0141\u4E2D\U0001F600"},
      {"bad\xFF", ERROR_NO_UNICODE_TRANSLATION, L"", L"bad\uFFFD"},
      {"cut\xE4\xB8", ERROR_NO_UNICODE_TRANSLATION, L"", L"cut\uFFFD"},
      {std::string("a\0b", 3), ERROR_INVALID_NAME, L"", std::wstring(L"a\0b", 3)},
  };
  for (const ToWideCase& c : to_wide) {
    SCOPED_TRACE(c.utf8);
    std::wstring wide = L"old";
    EXPECT_EQ(WideName(c.utf8, wide), c.name_code);
    EXPECT_EQ(wide, c.name);
    EXPECT_EQ(WideText(c.utf8), c.text);
  }

  struct ToUtf8Case {
    std::wstring wide;
    ErrorCode name_code;
    std::string name;  // when name_code is 0
    std::string text;
  };
  const std::vector<ToUtf8Case> to_utf8 = {
      {L"", 0, "", ""},
      {L"\u0141\U0001F600", 0, "\xC5\x81\xF0\x9F\x98\x80", "\xC5\x81\xF0\x9F\x98\x80"},
      {L"a\xD800z", ERROR_NO_UNICODE_TRANSLATION, "", "a\xEF\xBF\xBDz"},
      {L"end\xDC00", ERROR_NO_UNICODE_TRANSLATION, "", "end\xEF\xBF\xBD"},
  };
  for (const ToUtf8Case& c : to_utf8) {
    SCOPED_TRACE(c.text);
    std::string name = "old";
    EXPECT_EQ(platform::Utf8Name(c.wide, name), c.name_code);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(Utf8Text(c.wide), c.text);
  }
}

// A file whose name holds a lone surrogate must not be taken for the file whose name holds
// U+FFFD in its place: the folder is reported, and neither file is listed under a wrong name.
TEST(WideTextWindowsTest, NameWithoutUtf8FormIsNotTakenForAnother) {
  TempDir dir;
  const std::wstring folder = dir.path().wstring();
  const std::wstring odd = folder + L"\\a\xD800.lpi";
  HANDLE file = ::CreateFileW(odd.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) GTEST_SKIP() << "this file system refuses a lone surrogate";
  ::CloseHandle(file);
  WriteBytes(fs::path(folder + L"\\a\uFFFD.lpi"), "other");

  std::vector<FolderEntry> entries;
  Folder held;
  ASSERT_EQ(Folder::Open(Utf8Name(dir.path()), held), 0);
  EXPECT_EQ(ListFolder(held, entries), ERROR_NO_UNICODE_TRANSLATION);
  const ProjectFileListing listing = ListProjectFiles(Utf8Name(dir.path()));
  EXPECT_TRUE(listing.files.empty());
  ASSERT_EQ(listing.unreadable.size(), 1u);
  EXPECT_EQ(listing.unreadable[0].code, ERROR_NO_UNICODE_TRANSLATION);
  EXPECT_EQ(ReadBytes(fs::path(folder + L"\\a\uFFFD.lpi")), "other");
}

// A real full disk: a 64 KiB memory file system that scripts/windows-test.sh mounts and names
// in ORVA_SMALL_DISK. The old file must survive a write that does not fit, the unfinished new
// file must not stay behind, and local.properties reports it as "Disk Full".
TEST(ReplaceFileWholeWindowsTest, FullDiskLeavesOldFileIntact) {
  const char* disk = std::getenv("ORVA_SMALL_DISK");
  if (disk == nullptr || *disk == '\0') GTEST_SKIP() << "no small disk mounted (needs root)";
  const fs::path folder = test::Utf8Path(disk) / "full-disk-test";
  fs::remove_all(folder);
  ASSERT_TRUE(fs::create_directory(folder));
  const std::string file = Utf8Name(folder / "project.lpi");
  const std::string old_bytes(20000, 'o');

  ASSERT_EQ(ReplaceFileWhole(file, old_bytes), 0);
  EXPECT_EQ(ReplaceFileWhole(file, std::string(200000, 'n')), ERROR_DISK_FULL);
  EXPECT_EQ(ReadBytes(file), old_bytes);
  EXPECT_EQ(ReplaceFileWhole(Utf8Name(folder / "new.lpi"), std::string(200000, 'n')),
            ERROR_DISK_FULL);
  EXPECT_EQ(Listing(folder), std::vector<std::wstring>{L"project.lpi"});

  fs::create_directory(folder / "demo");
  try {
    WriteSdkLocationFile(Utf8Name(folder / "demo" / "app.lpi"), std::string(200000, 's'), "");
    ADD_FAILURE() << "no error";
  } catch (const InOutError& error) {
    EXPECT_EQ(error.Code(), InOutErrorCode::kDiskFull);
    EXPECT_STREQ(error.what(), "Disk Full");
  }
  EXPECT_EQ(Listing(folder), (std::vector<std::wstring>{L"demo", L"project.lpi"}));
  fs::remove_all(folder);
}

TEST(ReadWholeFileWindowsTest, ReadsExactBytes) {
  TempDir dir;
  std::string bytes = "\xEF\xBB\xBFline\r\nnext";
  bytes += '\0';
  bytes += "zero\n\x1A after Ctrl-Z";
  while (bytes.size() < 200000) bytes += "\r\n0123456789";
  WriteBytes(dir.path() / "big.lpi", bytes);
  std::string read = "previous content";
  ASSERT_EQ(ReadWholeFile(dir.File("big.lpi"), read), 0);
  EXPECT_TRUE(read == bytes);
}

// A file past the read limit is refused before anything is read (a sparse file: no disk used).
TEST(ReadWholeFileWindowsTest, FileOverTheLimitRefused) {
  TempDir dir;
  const fs::path file = dir.path() / "huge.lpi";
  WriteBytes(file, "");
  fs::resize_file(file, kMaxReadSize + 1);
  std::string read = "kept";
  EXPECT_EQ(ReadWholeFile(Utf8Name(file), read), ERROR_FILE_TOO_LARGE);
  EXPECT_EQ(fs::file_size(file), kMaxReadSize + 1);
}

// While a project file loads, other programs may read it but not write it: a file that another
// program holds open for writing cannot be loaded, and says why in the system's words.
TEST(ReadWholeFileWindowsTest, FileOpenForWritingElsewhereFailsWithSharingViolation) {
  TempDir dir;
  const fs::path file = dir.path() / "busy.lpi";
  WriteBytes(file, "<CONFIG/>");
  std::string read;
  {
    OtherHandle writer(file, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.valid());
    EXPECT_EQ(ReadWholeFile(Utf8Name(file), read), ERROR_SHARING_VIOLATION);
  }
  {
    // Readers that let others read do not stand in the way.
    OtherHandle reader(file, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.valid());
    ASSERT_EQ(ReadWholeFile(Utf8Name(file), read), 0);
    EXPECT_EQ(read, "<CONFIG/>");
  }
}

TEST(ReadWholeFileWindowsTest, FailuresGiveTheSystemError) {
  TempDir dir;
  std::string read;
  EXPECT_EQ(ReadWholeFile(dir.File("missing.lpi"), read), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadWholeFile(dir.File("missing\\x.lpi"), read), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(ReadWholeFile(Utf8Name(dir.path()), read), ERROR_ACCESS_DENIED);
  EXPECT_EQ(ReadWholeFile("", read), ERROR_PATH_NOT_FOUND);
}

// A device or a pipe may never end (a serial port, a pipe whose writer sends nothing): it is
// refused at once instead of read, as a project file and as a settings file alike.
TEST(ReadWholeFileWindowsTest, DeviceOrPipeIsNotARegularFile) {
  const std::wstring pipe_name =
      L"\\\\.\\pipe\\orva-test-" + std::to_wstring(::GetCurrentProcessId());
  HANDLE server = ::CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0,
                                     0, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const std::string pipe = "\\\\.\\pipe\\orva-test-" + std::to_string(::GetCurrentProcessId());
  std::string read;
  EXPECT_EQ(ReadWholeFile(pipe, read), NotRegularFileError());
  ::CloseHandle(server);
  EXPECT_EQ(ReadWholeFile("NUL", read), NotRegularFileError());
  // A serial port waits for input for ever once read; where the system has one it is refused
  // as a device, and where it has none it cannot be opened: either way the call returns.
  const ErrorCode port = ReadWholeFile("COM1", read);
  EXPECT_NE(port, 0);
  try {
    xml::Load("NUL");
    ADD_FAILURE() << "loaded NUL";
  } catch (const FileOpenError& error) {
    EXPECT_STREQ(error.what(), "Unable to open file \"NUL\": not a regular file");
  }
}

// Loading a project file names it as the user gave it: a Windows file URI in a load error, the
// name and the system's sharing text when another program is writing the file.
TEST(LoadWindowsTest, LoadErrorNamesTheFileAsWindowsUri) {
  TempDir dir;
  const std::string file = dir.File("n\xC3\xB6 x.lpi");
  WriteBytes(file, "not xml");
  try {
    xml::Load(file);
    FAIL() << "loaded";
  } catch (const XmlReadError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("In 'file:///", 0), 0u) << message;
    const std::string tail = "/n%c3%b6%20x.lpi' (line 1 pos 1): Illegal at document level";
    ASSERT_GE(message.size(), tail.size());
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
    EXPECT_EQ(message.find('\\'), std::string::npos) << message;
  }
}

TEST(LoadWindowsTest, FileBeingWrittenElsewhereCannotBeOpened) {
  TempDir dir;
  const std::string file = dir.File("busy \xC5\x81.lpi");
  WriteBytes(file, "<CONFIG/>");
  OtherHandle writer(test::Utf8Path(file), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(writer.valid());
  try {
    xml::Load(file);
    FAIL() << "loaded";
  } catch (const FileOpenError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Unable to open file \"" + file + "\": " + ErrorText(ERROR_SHARING_VIOLATION));
  }
}

// Names beyond ASCII reach the system as the same characters in UTF-16, and come back.
struct NameCase {
  const char* name;
  std::string folder;  // UTF-8
  std::string file;    // UTF-8
  std::wstring wide_folder;
  std::wstring wide_file;
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class Utf16NameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(Utf16NameTest, RoundTripsThroughReplaceAndRead) {
  const NameCase& param = GetParam();
  TempDir dir;
  ASSERT_TRUE(
      ::CreateDirectoryW((dir.path().wstring() + L"\\" + param.wide_folder).c_str(), nullptr));
  const std::string file = Utf8Name(dir.path()) + "\\" + param.folder + "\\" + param.file;
  const std::string bytes = "sdk.dir=" + param.file + "\r\n";

  ASSERT_EQ(ReplaceFileWhole(file, bytes), 0);
  EXPECT_EQ(Listing(dir.path() / param.wide_folder), std::vector<std::wstring>{param.wide_file});
  EXPECT_TRUE(IsExistingFile(file));
  std::string read;
  ASSERT_EQ(ReadWholeFile(file, read), 0);
  EXPECT_EQ(read, bytes);

  ASSERT_EQ(ReplaceFileWhole(file, "again"), 0);
  ASSERT_EQ(ReadWholeFile(file, read), 0);
  EXPECT_EQ(read, "again");
  EXPECT_EQ(Listing(dir.path() / param.wide_folder), std::vector<std::wstring>{param.wide_file});
}

INSTANTIATE_TEST_SUITE_P(
    Names, Utf16NameTest,
    ::testing::Values(NameCase{"Latin", "D\xC3\xA9mo", "\xC5\x81ukasz \xC3\xBC.lpi", L"D\u00E9mo",
                               L"\u0141ukasz \u00FC.lpi"},
                      NameCase{"CjkAndCyrillic", "\xE4\xB8\xAD\xE6\x96\x87",
                               "\xD0\xB4\xD0\xB5\xD0\xBC\xD0\xBE.ctpr", L"\u4E2D\u6587",
                               L"\u0434\u0435\u043C\u043E.ctpr"},
                      // Outside the Basic Multilingual Plane: one character, two UTF-16 units.
                      NameCase{"SurrogatePair", "emoji", "\xF0\x9F\x98\x80.lpi", L"emoji",
                               L"\xD83D\xDE00.lpi"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// The name rules of Windows against the system itself: every unit the system's own name
// comparison takes for another letter case of a unit is one for the rules too, and the names a
// file is created under end as the rules say.
TEST(NameRulesWindowsTest, LetterCaseAsTheSystemComparesNames) {
  using UpcaseChar = WCHAR(WINAPI*)(WCHAR);
  const auto upcase = reinterpret_cast<UpcaseChar>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "RtlUpcaseUnicodeChar")));
  ASSERT_NE(upcase, nullptr);
  std::vector<unsigned> missed;
  for (unsigned unit = 1; unit < 0x10000; ++unit) {
    if (unit >= 0xD800 && unit < 0xE000) continue;
    const WCHAR upper = upcase(static_cast<WCHAR>(unit));
    if (upper == unit) continue;
    const std::string lower_name = Utf8Text(std::wstring(1, static_cast<wchar_t>(unit)));
    const std::string upper_name = Utf8Text(std::wstring(1, upper));
    if (path_rules::windows::SameNameStart(lower_name, upper_name) != lower_name.size() ||
        path_rules::windows::SameNameStart(upper_name, lower_name) != upper_name.size()) {
      missed.push_back(unit);
    }
  }
  EXPECT_EQ(missed, std::vector<unsigned>{});

  // And on real files: the numbered backup of one name is found under the other.
  TempDir dir;
  const std::string lower = "d\xC3\xA9mo \xD0\xB4\xD0\xB5\xD0\xBC\xD0\xBE.lpi";
  const std::string upper = "D\xC3\x89MO \xD0\x94\xD0\x95\xD0\x9C\xD0\x9E.LPI";
  WriteBytes(dir.File(lower + ".~1~"), "x");
  EXPECT_TRUE(IsExistingFile(dir.File(upper + ".~1~")));
  EXPECT_EQ(path_rules::native::SameNameStart(lower + ".~1~", upper), lower.size());
}

TEST(NameRulesWindowsTest, NamesEndAsTheSystemStoresThem) {
  TempDir dir;
  for (const std::string name : {"a.lpi.", "b.lpi ", "c.lpi. . ", "d. e", "e~ ."}) {
    SCOPED_TRACE(name);
    const std::string stored(path_rules::native::StoredName(name));
    ASSERT_EQ(ReplaceFileWhole(dir.File(name), "x"), 0);
    EXPECT_EQ(ReadBytes(dir.File(stored)), "x");
    const std::vector<std::wstring> names = Listing(dir.path());
    EXPECT_NE(std::find(names.begin(), names.end(), WideText(stored)), names.end());
  }
  EXPECT_EQ(Listing(dir.path()).size(), 5u);
}

TEST(IsExistingFileWindowsTest, FilesOnlyNotFolders) {
  TempDir dir;
  WriteBytes(dir.path() / "file.lpi", "x");
  fs::create_directory(dir.path() / "folder.lpi");
  EXPECT_TRUE(IsExistingFile(dir.File("file.lpi")));
  EXPECT_FALSE(IsExistingFile(dir.File("folder.lpi")));
  EXPECT_FALSE(IsExistingFile(dir.File("missing.lpi")));
  EXPECT_FALSE(IsExistingFile(""));
}

// The texts come from the system, in its own words and language, without the line break that
// FormatMessageW puts after them; the full stop is part of the text and stays.
std::wstring SystemText(DWORD code) {
  wchar_t buffer[1024];
  DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, 0, buffer, 1024, nullptr);
  return std::wstring(buffer, length);
}

class ErrorTextTest : public ::testing::TestWithParam<DWORD> {};

TEST_P(ErrorTextTest, SystemTextWithoutLineBreak) {
  const DWORD code = GetParam();
  std::wstring system = SystemText(code);
  ASSERT_GE(system.size(), 2u) << "the system has no text for " << code;
  ASSERT_EQ(system.substr(system.size() - 2), L"\r\n");
  system.resize(system.size() - 2);
  const std::u8string utf8 = fs::path(system).u8string();

  const std::string text = ErrorText(static_cast<ErrorCode>(code));
  EXPECT_EQ(text, std::string(utf8.begin(), utf8.end()));
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(text.back(), '.');
}

INSTANTIATE_TEST_SUITE_P(Codes, ErrorTextTest,
                         ::testing::Values(ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
                                           ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
                                           ERROR_DISK_FULL));

TEST(ErrorTextWindowsTest, CodeWithoutSystemText) {
  EXPECT_EQ(ErrorText(0x2000FFFF), "Unknown error 536936447");
}

TEST(ErrorTextWindowsTest, DiskFullIsTheSystemsDiskFull) {
  EXPECT_EQ(in_out_codes::native::InOutCode(ERROR_DISK_FULL), InOutErrorCode::kDiskFull);
}

TEST(ProgramFolderWindowsTest, ExecutableFileNameIsThisTest) {
  const std::string name = ExecutableFileName();
  const std::string expected = "file_system_windows_test.exe";
  ASSERT_GE(name.size(), expected.size());
  EXPECT_EQ(name.substr(name.size() - expected.size()), expected);
  EXPECT_TRUE(IsExistingFile(name));
  const std::string folder = path_rules::FolderWithSeparator(name);
  EXPECT_EQ(folder.back(), '\\');
}

TEST(CurrentDirectoryWindowsTest, ChangesIntoNonAsciiFolderAndBack) {
  TempDir dir;
  const std::wstring wide_folder = dir.path().wstring() + L"\\\u0141\u4E2D";
  ASSERT_TRUE(::CreateDirectoryW(wide_folder.c_str(), nullptr));
  const std::string folder = Utf8Name(dir.path()) + "\\\xC5\x81\xE4\xB8\xAD";
  const std::string before = CurrentDirectory();
  ASSERT_FALSE(before.empty());

  ASSERT_EQ(SetCurrentDirectory(folder), 0);
  EXPECT_EQ(CurrentDirectory(), folder);
  // A relative name now lands in that folder.
  ASSERT_EQ(ReplaceFileWhole("here.lpi", "x"), 0);
  EXPECT_EQ(Listing(fs::path(wide_folder)), std::vector<std::wstring>{L"here.lpi"});

  ASSERT_EQ(SetCurrentDirectory(before), 0);
  EXPECT_EQ(CurrentDirectory(), before);
  EXPECT_EQ(SetCurrentDirectory(folder + "\\missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(CurrentDirectory(), before);
}

}  // namespace
}  // namespace orva::platform
