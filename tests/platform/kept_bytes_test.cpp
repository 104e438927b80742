// The file layer's two ways of keeping bytes that a replacement would otherwise lose, on real
// files: the old content read back through the staged file that replaces it (StagedFile::ReadOld)
// and the backup copy made beside a file before it is replaced (KeepCopy). POSIX only: the
// cases are links, modes, owners and mounts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "other_user.h"
#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/staged_file.h"
#include "small_disk.h"
#include "test_support.h"

namespace orva::platform {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::RunningAsRoot;
using test::TempDir;
using test::WriteBytes;

struct stat StatOf(const fs::path& file) {
  struct stat info {};
  EXPECT_EQ(::lstat(file.c_str(), &info), 0) << file;
  return info;
}

// ---------------------------------------------------------------------------------------------
// ReadOld

TEST(ReadOldTest, ReadsTheFileOpenFound) {
  TempDir dir;
  const std::string file = dir.File("local.properties");
  WriteBytes(file, std::string("a=1\r\n\0\xFF", 7));
  StagedFile staged;
  ASSERT_EQ(staged.Open(file), 0);
  std::string bytes = "stale";
  bool existed = false;
  ASSERT_EQ(staged.ReadOld(bytes, existed), 0);
  EXPECT_TRUE(existed);
  EXPECT_EQ(bytes, std::string("a=1\r\n\0\xFF", 7));
}

// Through a link the file read is the link's target, the very one the replacement rewrites.
TEST(ReadOldTest, ReadsALinksTarget) {
  TempDir dir;
  WriteBytes(dir.File("real"), "target");
  fs::create_symlink("real", dir.path() / "link");
  StagedFile staged;
  ASSERT_EQ(staged.Open(dir.File("link")), 0);
  std::string bytes;
  bool existed = false;
  ASSERT_EQ(staged.ReadOld(bytes, existed), 0);
  EXPECT_EQ(bytes, "target");
}

// What is put in the name's place after Open is never read: a file that appears when there was
// none, another file moved over the old one, a link swapped in for it.
TEST(ReadOldTest, NothingPutInItsPlaceAfterOpenIsRead) {
  TempDir dir;
  const std::string file = dir.File("local.properties");
  WriteBytes(dir.File("secret"), "password=1");
  {
    StagedFile staged;
    ASSERT_EQ(staged.Open(file), 0);
    fs::create_symlink("secret", file);
    std::string bytes = "untouched";
    bool existed = true;
    ASSERT_EQ(staged.ReadOld(bytes, existed), 0);
    EXPECT_FALSE(existed);
    EXPECT_EQ(bytes, "untouched");
    fs::remove(file);
  }
  for (const bool as_link : {false, true}) {
    SCOPED_TRACE(as_link ? "a link swapped in" : "a file moved over it");
    WriteBytes(file, "old");
    StagedFile staged;
    ASSERT_EQ(staged.Open(file), 0);
    if (as_link) {
      fs::remove(file);
      fs::create_symlink("secret", file);
    } else {
      WriteBytes(dir.File("other"), "password=2");
      fs::rename(dir.path() / "other", file);
    }
    std::string bytes;
    bool existed = false;
    const ErrorCode code = staged.ReadOld(bytes, existed);
    EXPECT_NE(code, 0);
    EXPECT_EQ(ErrorText(code), "moved or replaced since it was found");
    EXPECT_EQ(bytes, "");
    fs::remove(file);
  }
}

TEST(ReadOldTest, LargerThanTheLimitRefused) {
  TempDir dir;
  const std::string file = dir.File("big");
  WriteBytes(file, std::string(100, 'x'));
  StagedFile staged;
  ASSERT_EQ(staged.Open(file), 0);
  std::string bytes;
  bool existed = false;
  EXPECT_EQ(staged.ReadOld(bytes, existed, 99), EFBIG);
  EXPECT_EQ(staged.ReadOld(bytes, existed, 100), 0);
  EXPECT_EQ(bytes.size(), 100u);
}

// ---------------------------------------------------------------------------------------------
// KeepCopy

// The backup calls by whole names, the backup beside the file in its folder.
ErrorCode ProbeCopy(const std::string& name, const std::string& backup) {
  FileAt file;
  if (ErrorCode code = OpenFileAt(name, file)) return code;
  return ProbeKeepCopy(file, fs::path(backup).filename().string());
}

ErrorCode KeepCopy(const std::string& name, const std::string& backup) {
  FileAt file;
  if (ErrorCode code = OpenFileAt(name, file)) return code;
  return KeepCopy(file, fs::path(backup).filename().string());
}

TEST(BackupCopyTest, CopiesTheBytesAndTheMode) {
  TempDir dir;
  const std::string file = dir.File("demo.lpi");
  const std::string backup = dir.File("demo.lpi~");
  const std::string bytes("<CONFIG>\r\n\0\xFF\n", 13);
  WriteBytes(file, bytes);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  ASSERT_EQ(ProbeCopy(file, backup), 0);
  EXPECT_FALSE(fs::exists(backup)) << "the probe makes nothing";
  ASSERT_EQ(KeepCopy(file, backup), 0);
  EXPECT_EQ(ReadBytes(backup), bytes);
  EXPECT_EQ(StatOf(backup).st_mode & 07777, 0640u);
  EXPECT_EQ(ReadBytes(file), bytes);
  EXPECT_EQ(test::NamesIn(dir.path()), (std::vector<std::string>{"demo.lpi", "demo.lpi~"}));

  // An older backup of the user's own is replaced whole, its mode too.
  WriteBytes(file, "newer");
  ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
  ASSERT_EQ(KeepCopy(file, backup), 0);
  EXPECT_EQ(ReadBytes(backup), "newer");
  EXPECT_EQ(StatOf(backup).st_mode & 07777, 0600u);
}

// A copy made complete first takes a free name only where nothing stands, in one step: a name
// taken (a file, a link, even a dangling one) stays as it is and the copy stays ready for the
// next; dropped unplaced, it leaves nothing behind.
TEST(BackupCopyTest, KeptCopyTakesOnlyAFreeNameWithoutReplacing) {
  TempDir dir;
  const std::string file = dir.File("demo.lpi");
  WriteBytes(file, "original");
  WriteBytes(dir.File("demo.lpi.~1~"), "older");
  fs::create_symlink("nowhere", dir.path() / "demo.lpi.~2~");
  FileAt at;
  ASSERT_EQ(OpenFileAt(file, at), 0);
  {
    KeptCopy copy;
    ASSERT_EQ(copy.Make(at), 0);
    WriteBytes(file, "changed after the copy was made");
    for (const char* taken : {"demo.lpi.~1~", "demo.lpi.~2~"}) {
      const ErrorCode code = copy.Place(taken, false);
      EXPECT_TRUE(IsNameTaken(code)) << taken << ": " << ErrorText(code);
    }
    EXPECT_EQ(ReadBytes(dir.File("demo.lpi.~1~")), "older");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "demo.lpi.~2~"));
    EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
    ASSERT_EQ(copy.Place("demo.lpi.~3~", false), 0);
    EXPECT_EQ(ReadBytes(dir.File("demo.lpi.~3~")), "original");
  }
  {
    KeptCopy dropped;
    ASSERT_EQ(dropped.Make(at), 0);
  }
  EXPECT_EQ(test::NamesIn(dir.path()),
            (std::vector<std::string>{"demo.lpi", "demo.lpi.~1~", "demo.lpi.~2~", "demo.lpi.~3~"}));
}

// The copy is finished by the staged file's own steps, with the metadata of the file it copies and
// none of what stood at its name: the file's mode with its set-id bits (given after the owner,
// whose change clears them) and its user attributes, over an older backup of another mode and
// attribute as at a free name. Without replacing, a name taken keeps what stands there, metadata
// and all, and the copy takes the next free name.
struct CopyMetadataCase {
  const char* name;
  friend void PrintTo(const CopyMetadataCase& c, std::ostream* os) { *os << c.name; }
  mode_t mode;       // the file's
  bool older_there;  // an older backup at the first name: mode 0600, an attribute of its own
  bool replace;      // placed over the first name, else only at a free name
};

class CopyMetadataTest : public ::testing::TestWithParam<CopyMetadataCase> {};

TEST_P(CopyMetadataTest, CopyHasTheFilesMetadataOnly) {
  const CopyMetadataCase& c = GetParam();
  TempDir dir;
  const std::string file = dir.File("demo.lpi");
  const std::string first = dir.File("demo.lpi.~1~");
  const std::string bytes(100000, 'd');  // more than one buffer's worth
  WriteBytes(file, bytes);
  ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
  const bool attributes = ::setxattr(file.c_str(), "user.note", "file's", 6, 0) == 0;
  if (c.older_there) {
    WriteBytes(first, "older");
    ASSERT_EQ(::chmod(first.c_str(), 0600), 0);
    if (attributes) {
      ASSERT_EQ(::setxattr(first.c_str(), "user.old", "older's", 7, 0), 0);
    }
  }
  auto attribute = [](const std::string& name, const char* key) {
    char value[16];
    const ssize_t length = ::getxattr(name.c_str(), key, value, sizeof value);
    return length < 0 ? std::string("(none)")
                      : std::string(value, static_cast<std::size_t>(length));
  };
  FileAt at;
  ASSERT_EQ(OpenFileAt(file, at), 0);
  KeptCopy copy;
  ASSERT_EQ(copy.Make(at), 0);
  std::string placed = first;
  const ErrorCode code = copy.Place("demo.lpi.~1~", c.replace);
  if (c.older_there && !c.replace) {
    EXPECT_TRUE(IsNameTaken(code)) << ErrorText(code);
    EXPECT_EQ(ReadBytes(first), "older");
    EXPECT_EQ(StatOf(first).st_mode & 07777, 0600u);
    if (attributes) {
      EXPECT_EQ(attribute(first, "user.old"), "older's");
      EXPECT_EQ(attribute(first, "user.note"), "(none)");
    }
    placed = dir.File("demo.lpi.~2~");
    ASSERT_EQ(copy.Place("demo.lpi.~2~", false), 0);
  } else {
    ASSERT_EQ(code, 0) << ErrorText(code);
  }
  EXPECT_EQ(ReadBytes(placed), bytes);
  EXPECT_EQ(StatOf(placed).st_mode & 07777, c.mode);
  EXPECT_EQ(StatOf(placed).st_uid, StatOf(file).st_uid);
  EXPECT_EQ(StatOf(placed).st_gid, StatOf(file).st_gid);
  if (attributes) {
    EXPECT_EQ(attribute(placed, "user.note"), "file's");
    EXPECT_EQ(attribute(placed, "user.old"), "(none)");
  }
  std::vector<std::string> expected = {"demo.lpi", "demo.lpi.~1~"};
  if (placed != first) expected.push_back("demo.lpi.~2~");
  EXPECT_EQ(test::NamesIn(dir.path()), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CopyMetadataTest,
    ::testing::Values(CopyMetadataCase{"OverAnOlderBackup", 0640, true, true},
                      CopyMetadataCase{"SetIdBitsOverAnOlderBackup", 06750, true, true},
                      CopyMetadataCase{"AtAFreeName", 0604, false, false},
                      CopyMetadataCase{"SetIdBitsAtAFreeName", 06750, false, false},
                      CopyMetadataCase{"NextFreeNameWhereOneIsTaken", 0640, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The user's own link at the backup name is replaced by the copy, its target left alone.
TEST(BackupCopyTest, LinkAtTheBackupNameReplacedNotFollowed) {
  TempDir dir;
  const std::string file = dir.File("demo.lpi");
  WriteBytes(file, "demo");
  WriteBytes(dir.File("elsewhere"), "mine");
  fs::create_symlink("elsewhere", dir.path() / "demo.lpi~");
  ASSERT_EQ(KeepCopy(file, dir.File("demo.lpi~")), 0);
  EXPECT_FALSE(fs::is_symlink(dir.path() / "demo.lpi~"));
  EXPECT_EQ(ReadBytes(dir.File("demo.lpi~")), "demo");
  EXPECT_EQ(ReadBytes(dir.File("elsewhere")), "mine");
}

// Refusals at the backup name or of the file itself: the probe foresees each, and neither the
// probe nor the copy changes anything.
struct RefusalCase {
  const char* name;
  friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }
  std::string text;  // the error's text
};

class BackupRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(BackupRefusalTest, RefusedAndNothingChanged) {
  TempDir dir;
  std::string file = dir.File("demo.lpi");
  const std::string backup = dir.File("demo.lpi~");
  WriteBytes(file, "demo");
  const std::string name = GetParam().name;
  if (name == "FolderAtTheBackupName") {
    fs::create_directory(backup);
    WriteBytes(backup + "/inside", "kept");
  } else if (name == "PipeAtTheBackupName") {
    ASSERT_EQ(::mkfifo(backup.c_str(), 0600), 0);
  } else if (name == "OtherUsersFileAtTheBackupName" || name == "OtherUsersLinkAtTheBackupName") {
    if (!RunningAsRoot()) GTEST_SKIP() << "giving a file to another user needs root";
    if (name == "OtherUsersFileAtTheBackupName") {
      WriteBytes(backup, "theirs");
    } else {
      fs::create_symlink("demo.lpi", backup);
    }
    ASSERT_EQ(::lchown(backup.c_str(), test::kIntruder, test::kIntruder), 0);
  } else if (name == "FileIsAPipe") {
    fs::remove(file);
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  } else if (name == "FileIsAFolder") {
    fs::remove(file);
    fs::create_directory(file);
  } else if (name == "FileMissing") {
    fs::remove(file);
  }
  const std::vector<std::string> before = test::NamesIn(dir.path());

  const ErrorCode probed = ProbeCopy(file, backup);
  const ErrorCode kept = KeepCopy(file, backup);
  EXPECT_NE(kept, 0);
  EXPECT_EQ(probed, kept);
  EXPECT_EQ(ErrorText(kept), GetParam().text);
  EXPECT_EQ(test::NamesIn(dir.path()), before);
  if (name == "FolderAtTheBackupName") {
    EXPECT_EQ(ReadBytes(backup + "/inside"), "kept");
  } else if (name == "OtherUsersFileAtTheBackupName") {
    EXPECT_EQ(ReadBytes(backup), "theirs");
  } else if (name == "OtherUsersLinkAtTheBackupName") {
    EXPECT_TRUE(fs::is_symlink(backup));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BackupRefusalTest,
                         ::testing::Values(RefusalCase{"FolderAtTheBackupName", "Is a directory"},
                                           RefusalCase{"PipeAtTheBackupName", "not a regular file"},
                                           RefusalCase{"OtherUsersFileAtTheBackupName",
                                                       "a file of another user is there"},
                                           RefusalCase{"OtherUsersLinkAtTheBackupName",
                                                       "a file of another user is there"},
                                           RefusalCase{"FileIsAPipe", "not a regular file"},
                                           RefusalCase{"FileIsAFolder", "Is a directory"},
                                           RefusalCase{"FileMissing", "No such file or directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

// As root, the copy of another user's file is theirs, as the file is; their own older backup
// may be replaced.
TEST(BackupCopyTest, CopyOfAnotherUsersFileKeepsItsOwner) {
  if (!RunningAsRoot()) GTEST_SKIP() << "giving a file to another user needs root";
  TempDir dir;
  const std::string file = dir.File("demo.lpi");
  const std::string backup = dir.File("demo.lpi~");
  WriteBytes(file, "theirs");
  WriteBytes(backup, "older");
  for (const std::string& name : {file, backup}) {
    ASSERT_EQ(::chown(name.c_str(), test::kVictim, test::kVictim), 0);
  }
  ASSERT_EQ(KeepCopy(file, backup), 0);
  EXPECT_EQ(ReadBytes(backup), "theirs");
  EXPECT_EQ(StatOf(backup).st_uid, test::kVictim);
  EXPECT_EQ(StatOf(backup).st_gid, test::kVictim);
}

// A folder that takes no new file (as an ordinary user), and a full disk: the copy fails, the
// old backup stays as it was and nothing is left beside it.
TEST(BackupCopyTest, FolderRefusingNewFilesLeavesTheOldBackup) {
  if (!RunningAsRoot()) GTEST_SKIP() << "switching users needs root";
  TempDir dir;
  const fs::path folder = dir.path() / "ro";
  fs::create_directory(folder);
  const std::string file = (folder / "demo.lpi").string();
  const std::string backup = (folder / "demo.lpi~").string();
  WriteBytes(file, "demo");
  WriteBytes(backup, "older");
  for (const std::string& name : {folder.string(), file, backup}) {
    ASSERT_EQ(::chown(name.c_str(), test::kVictim, test::kVictim), 0);
  }
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const int result = test::RunAs(test::kVictim, [&] {
    const ErrorCode probed = ProbeCopy(file, backup);
    const ErrorCode kept = KeepCopy(file, backup);
    return SystemError(probed) == EACCES && SystemError(kept) == EACCES ? 0 : 1;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadBytes(backup), "older");
  EXPECT_EQ(test::NamesIn(folder), (std::vector<std::string>{"demo.lpi", "demo.lpi~"}));
}

TEST(BackupCopyTest, FullDiskLeavesTheOldBackup) {
  test::SmallDisk disk("64k");
  if (!disk.Mounted()) GTEST_SKIP() << "no small file system: " << disk.Why();
  const std::string file = (disk.path() / "demo.lpi").string();
  const std::string backup = (disk.path() / "demo.lpi~").string();
  WriteBytes(file, std::string(40000, 'd'));
  WriteBytes(backup, "older");
  EXPECT_EQ(KeepCopy(file, backup), ENOSPC);
  EXPECT_EQ(ReadBytes(backup), "older");
  EXPECT_EQ(test::NamesIn(disk.path()), (std::vector<std::string>{"demo.lpi", "demo.lpi~"}));
}

}  // namespace
}  // namespace orva::platform
