// The file layer on real files: whole-file replacement keeps what the user set up around a file
// (permissions, links) and never leaves a half-written or vanished file behind.
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "errors.h"
#include "test_support.h"
#include "test_tree.h"
#include "xml_document.h"
#include "xml_writer.h"

namespace orva::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunningAsRoot;
using test::TempDir;
using test::WriteBytes;

mode_t ModeOf(const std::string& file) {
  struct stat info;
  if (::stat(file.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// The names in a folder, to see that a failed or finished replacement leaves no stray file.
std::vector<std::string> Listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Sets the process umask for one test and puts the old one back.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(ReplaceFileWholeTest, CreatesNewFileWithDefaultPermissions) {
  TempDir dir;
  const std::string file = dir.File("new.lpi");
  {
    ScopedUmask mask(022);
    ASSERT_EQ(ReplaceFileWhole(file, "first"), 0);
  }
  EXPECT_EQ(ReadBytes(file), "first");
  EXPECT_EQ(ModeOf(file), 0644u);

  const std::string other = dir.File("private.lpi");
  {
    ScopedUmask mask(077);
    ASSERT_EQ(ReplaceFileWhole(other, ""), 0);
  }
  EXPECT_EQ(ReadBytes(other), "");
  EXPECT_EQ(ModeOf(other), 0600u);
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"new.lpi", "private.lpi"}));
}

TEST(ReplaceFileWholeTest, ReplacesContentWholeAndKeepsPermissions) {
  TempDir dir;
  const std::string file = dir.File("project.lpi");
  WriteBytes(file, std::string(100000, 'o'));
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_EQ(ReplaceFileWhole(file, "short"), 0);
  EXPECT_EQ(ReadBytes(file), "short");
  EXPECT_EQ(ModeOf(file), 0640u);

  ASSERT_EQ(::chmod(file.c_str(), 0751), 0);
  ASSERT_EQ(ReplaceFileWhole(file, "again"), 0);
  EXPECT_EQ(ModeOf(file), 0751u);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"project.lpi"});
}

TEST(ReplaceFileWholeTest, SymbolicLinkKeptAndTargetRewritten) {
  TempDir dir;
  fs::create_directory(dir.path() / "real");
  const std::string target = dir.File("real/project.lpi");
  WriteBytes(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
  // A relative link from another folder, and a link to that link.
  fs::create_directory(dir.path() / "links");
  fs::create_symlink("../real/project.lpi", dir.path() / "links/project.lpi");
  fs::create_symlink("links/project.lpi", dir.path() / "chain.lpi");

  ASSERT_EQ(ReplaceFileWhole(dir.File("chain.lpi"), "new"), 0);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "chain.lpi"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "links/project.lpi"));
  EXPECT_EQ(fs::read_symlink(dir.path() / "links/project.lpi"), "../real/project.lpi");
  EXPECT_EQ(ReadBytes(target), "new");
  EXPECT_EQ(ModeOf(target), 0604u);
  EXPECT_EQ(Listing(dir.path() / "real"), std::vector<std::string>{"project.lpi"});
  EXPECT_EQ(Listing(dir.path() / "links"), std::vector<std::string>{"project.lpi"});
}

TEST(ReplaceFileWholeTest, DanglingLinkCreatesItsTarget) {
  TempDir dir;
  fs::create_symlink("target.lpi", dir.path() / "link.lpi");
  ASSERT_EQ(ReplaceFileWhole(dir.File("link.lpi"), "made"), 0);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.lpi"));
  EXPECT_EQ(ReadBytes(dir.path() / "target.lpi"), "made");
}

TEST(ReplaceFileWholeTest, LinkLoopRefused) {
  TempDir dir;
  fs::create_symlink("b", dir.path() / "a");
  fs::create_symlink("a", dir.path() / "b");
  EXPECT_EQ(ReplaceFileWhole(dir.File("a"), "x"), ELOOP);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "a"));
}

// No write bit at all is refused even for root, like the Windows read-only attribute.
TEST(ReplaceFileWholeTest, FileWithoutWriteBitsRefusedAndUnchanged) {
  TempDir dir;
  const std::string file = dir.File("locked.lpi");
  WriteBytes(file, "keep me");
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  EXPECT_EQ(ReplaceFileWhole(file, "lost"), EACCES);
  EXPECT_EQ(ReadBytes(file), "keep me");
  EXPECT_EQ(ModeOf(file), 0444u);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"locked.lpi"});
}

TEST(ReplaceFileWholeTest, FileTheUserMayNotWriteRefused) {
  if (test::PermissionsIgnored())
    GTEST_SKIP() << "permission bits refuse nothing here (root, or Windows)";
  TempDir dir;
  const std::string file = dir.File("group.lpi");
  WriteBytes(file, "keep me");
  // Others may write it, its owner (we) may not.
  ASSERT_EQ(::chmod(file.c_str(), 0466), 0);
  EXPECT_EQ(ReplaceFileWhole(file, "lost"), EACCES);
  EXPECT_EQ(ReadBytes(file), "keep me");
}

TEST(ReplaceFileWholeTest, FolderInPlaceRefusedAndKept) {
  TempDir dir;
  fs::create_directory(dir.path() / "project.lpi");
  WriteBytes(dir.path() / "project.lpi/inside", "x");
  EXPECT_EQ(ReplaceFileWhole(dir.File("project.lpi"), "data"), EISDIR);
  EXPECT_TRUE(fs::is_directory(dir.path() / "project.lpi"));
  EXPECT_EQ(ReadBytes(dir.path() / "project.lpi/inside"), "x");
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"project.lpi"});
}

TEST(ReplaceFileWholeTest, MissingFolderRefused) {
  TempDir dir;
  EXPECT_EQ(ReplaceFileWhole(dir.File("missing/project.lpi"), "data"), ENOENT);
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST(ReplaceFileWholeTest, FileInPlaceOfFolderRefused) {
  TempDir dir;
  WriteBytes(dir.path() / "plain", "x");
  EXPECT_EQ(ReplaceFileWhole(dir.File("plain/project.lpi"), "data"), ENOTDIR);
  EXPECT_EQ(ReadBytes(dir.path() / "plain"), "x");
}

TEST(ReplaceFileWholeTest, DeviceIsNotReplaced) {
  // Even root must not swap /dev/null for a plain file.
  EXPECT_NE(ReplaceFileWhole("/dev/null", "data"), 0);
  struct stat info;
  ASSERT_EQ(::stat("/dev/null", &info), 0);
  EXPECT_TRUE(S_ISCHR(info.st_mode));
}

TEST(ReplaceFileWholeTest, UnwritableFolderRefusedAndFileUnchanged) {
  if (test::PermissionsIgnored())
    GTEST_SKIP() << "permission bits refuse nothing here (root, or Windows)";
  TempDir dir;
  fs::create_directory(dir.path() / "ro");
  const std::string file = dir.File("ro/project.lpi");
  WriteBytes(file, "keep me");
  ASSERT_EQ(::chmod((dir.path() / "ro").c_str(), 0555), 0);
  EXPECT_EQ(ReplaceFileWhole(file, "lost"), EACCES);
  EXPECT_EQ(ReplaceFileWhole(dir.File("ro/new.lpi"), "lost"), EACCES);
  EXPECT_EQ(ReadBytes(file), "keep me");
  EXPECT_EQ(Listing(dir.path() / "ro"), std::vector<std::string>{"project.lpi"});
}

// A real full disk: a 64 KiB memory file system. The old file must survive a write that does
// not fit, and the unfinished new file must not stay behind.
TEST(ReplaceFileWholeTest, FullDiskLeavesOldFileIntact) {
  if (!RunningAsRoot()) GTEST_SKIP() << "mounting a small file system needs root";
  TempDir dir;
  const fs::path mount_point = dir.path() / "small";
  fs::create_directory(mount_point);
  if (::mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << ErrorText(errno);
  }
  struct Unmount {
    const fs::path& path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{mount_point};

  const std::string file = (mount_point / "project.lpi").string();
  const std::string old_bytes(20000, 'o');
  ASSERT_EQ(ReplaceFileWhole(file, old_bytes), 0);
  EXPECT_EQ(ReplaceFileWhole(file, std::string(200000, 'n')), ENOSPC);
  EXPECT_EQ(ReadBytes(file), old_bytes);
  EXPECT_EQ(Listing(mount_point), std::vector<std::string>{"project.lpi"});
  // What does fit still replaces the file.
  ASSERT_EQ(ReplaceFileWhole(file, "small"), 0);
  EXPECT_EQ(ReadBytes(file), "small");
}

TEST(ReadWholeFileTest, ReadsExactBytes) {
  TempDir dir;
  std::string bytes = "\xEF\xBB\xBFline\r\nnext\0zero\n";
  for (int i = 0; bytes.size() < 3'000'000; ++i) bytes += std::to_string(i) + "\r\n";
  WriteBytes(dir.path() / "big", bytes);
  std::string read = "previous content";
  ASSERT_EQ(ReadWholeFile(dir.File("big"), read), 0);
  EXPECT_TRUE(read == bytes);

  WriteBytes(dir.path() / "empty", "");
  ASSERT_EQ(ReadWholeFile(dir.File("empty"), read), 0);
  EXPECT_EQ(read, "");
}

TEST(ReadWholeFileTest, FailuresGiveTheSystemError) {
  TempDir dir;
  std::string read;
  EXPECT_EQ(ReadWholeFile(dir.File("missing"), read), ENOENT);
  EXPECT_EQ(ReadWholeFile(dir.path().string(), read), EISDIR);
  EXPECT_EQ(ReadWholeFile("", read), ENOENT);
}

// A pipe with no writer would block an ordinary open for ever; it is refused at once instead.
TEST(ReadWholeFileTest, PipeRefusedWithoutWaiting) {
  TempDir dir;
  std::string pipe = dir.File("pipe.lpi");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string read;
  EXPECT_EQ(ReadWholeFile(pipe, read), EINVAL);
}

TEST(ReadWholeFileTest, FileWithoutReadPermissionRefused) {
  if (test::PermissionsIgnored())
    GTEST_SKIP() << "permission bits refuse nothing here (root, or Windows)";
  TempDir dir;
  WriteBytes(dir.path() / "secret", "x");
  ASSERT_EQ(::chmod(dir.File("secret").c_str(), 0200), 0);
  std::string read;
  EXPECT_EQ(ReadWholeFile(dir.File("secret"), read), EACCES);
}

// Saving reports a refused replacement with the file name as given and the system's text.
struct SaveFailureCase {
  const char* name;
  const char* file;  // inside the temporary folder
  const char* reason;
};

class SaveFailureTest : public ::testing::TestWithParam<SaveFailureCase> {};

TEST_P(SaveFailureTest, MessageNamesFileAndReason) {
  TempDir dir;
  WriteBytes(dir.path() / "locked.lpi", "keep me");
  ASSERT_EQ(::chmod(dir.File("locked.lpi").c_str(), 0444), 0);
  fs::create_directory(dir.path() / "folder.lpi");

  xml::Document document = test::Build({test::E("CONFIG")});
  const std::string file = dir.File(GetParam().file);
  try {
    xml::Save(document, file);
    FAIL() << "saving succeeded";
  } catch (const FileCreateError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Unable to create file \"" + file + "\": " + GetParam().reason);
  }
  EXPECT_EQ(ReadBytes(dir.path() / "locked.lpi"), "keep me");
  EXPECT_TRUE(fs::is_directory(dir.path() / "folder.lpi"));
}

INSTANTIATE_TEST_SUITE_P(
    Save, SaveFailureTest,
    ::testing::Values(SaveFailureCase{"ReadOnlyFile", "locked.lpi", "Permission denied"},
                      SaveFailureCase{"FolderInPlace", "folder.lpi", "Is a directory"},
                      SaveFailureCase{"MissingFolder", "missing/new.lpi",
                                      "No such file or directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SaveFailureNameTest, RelativeNameReportedAsGiven) {
  xml::Document document;
  try {
    xml::Save(document, "no-such-folder-here/x.lpi");
    FAIL() << "saving succeeded";
  } catch (const FileCreateError& error) {
    EXPECT_STREQ(error.what(),
                 "Unable to create file \"no-such-folder-here/x.lpi\": No such file or directory");
  }
}

}  // namespace
}  // namespace orva::platform
