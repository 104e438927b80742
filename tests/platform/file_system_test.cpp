// The file layer on real files: whole-file replacement keeps what the user set up around a file
// (permissions, links) and never leaves a half-written or vanished file behind.
#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/staged_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>

#include <fcntl.h>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "deep_tree.h"
#include "errors.h"
#include "other_user.h"
#include "platform/folder_listing.h"
#include "platform/write_probe.h"
#include "small_disk.h"
#include "test_support.h"
#include "test_tree.h"
#include "xml_document.h"
#include "xml_reader.h"
#include "xml_writer.h"

namespace orva::platform {
namespace {

namespace fs = std::filesystem;
using test::Contents;
using test::ReadBytes;
using test::RunningAsRoot;
using test::TempDir;
using test::WriteBytes;

mode_t ModeOf(const std::string& file) {
  struct stat info;
  if (::stat(file.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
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
  EXPECT_EQ(test::NamesIn(dir.path()), (std::vector<std::string>{"new.lpi", "private.lpi"}));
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
  EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"project.lpi"});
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
  EXPECT_EQ(test::NamesIn(dir.path() / "real"), std::vector<std::string>{"project.lpi"});
  EXPECT_EQ(test::NamesIn(dir.path() / "links"), std::vector<std::string>{"project.lpi"});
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
  EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"locked.lpi"});
}

TEST(ReplaceFileWholeTest, FileTheUserMayNotWriteRefused) {
  if (test::RunRestAsOrdinaryUser()) return;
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
  EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"project.lpi"});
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
  if (test::RunRestAsOrdinaryUser()) return;
  TempDir dir;
  fs::create_directory(dir.path() / "ro");
  const std::string file = dir.File("ro/project.lpi");
  WriteBytes(file, "keep me");
  ASSERT_EQ(::chmod((dir.path() / "ro").c_str(), 0555), 0);
  // Refused also where the file itself may be written: the folder's name and the system's reason.
  for (const std::string& name : {file, dir.File("ro/new.lpi")}) {
    const ErrorCode code = ReplaceFileWhole(name, "lost");
    EXPECT_EQ(SystemError(code), EACCES) << name;
    EXPECT_EQ(ErrorText(code),
              "the folder \"" + dir.File("ro") + "\" takes no new file: Permission denied");
  }
  EXPECT_EQ(ReadBytes(file), "keep me");
  EXPECT_EQ(test::NamesIn(dir.path() / "ro"), std::vector<std::string>{"project.lpi"});
}

using test::SmallDisk;

// The old file must survive a write that does not fit, and the unfinished new file must not
// stay behind.
TEST(ReplaceFileWholeTest, FullDiskLeavesOldFileIntact) {
  SmallDisk disk("64k");
  if (!disk.Mounted()) GTEST_SKIP() << "no small file system: " << disk.Why();
  const fs::path& mount_point = disk.path();

  const std::string file = (mount_point / "project.lpi").string();
  const std::string old_bytes(20000, 'o');
  ASSERT_EQ(ReplaceFileWhole(file, old_bytes), 0);
  EXPECT_EQ(ReplaceFileWhole(file, std::string(200000, 'n')), ENOSPC);
  EXPECT_EQ(ReadBytes(file), old_bytes);
  EXPECT_EQ(test::NamesIn(mount_point), std::vector<std::string>{"project.lpi"});
  // What does fit still replaces the file.
  ASSERT_EQ(ReplaceFileWhole(file, "small"), 0);
  EXPECT_EQ(ReadBytes(file), "small");
}

// What a killed run left under the first name a new file takes is removed before the new file is
// made: on a disk it filled, the write then fits.
TEST(LeftoverTest, RemovedBeforeTheNewFileOnAFullDisk) {
  SmallDisk disk("64k");
  if (!disk.Mounted()) GTEST_SKIP() << "no small file system: " << disk.Why();
  const fs::path& mount_point = disk.path();
  const std::string file = (mount_point / "project.lpi").string();
  ASSERT_EQ(ReplaceFileWhole(file, std::string(20000, 'o')), 0);
  WriteBytes(mount_point / ".project.lpi.00000000.tmp", std::string(36000, 'l'));
  EXPECT_EQ(ReplaceFileWhole(file, std::string(20000, 'n')), 0);
  EXPECT_EQ(ReadBytes(file), std::string(20000, 'n'));
  EXPECT_EQ(test::NamesIn(mount_point), std::vector<std::string>{"project.lpi"});
}

// With every first name taken by something that is no leftover, the new file takes a name of its
// own, and the write leaves nothing behind but what was there.
TEST(LeftoverTest, EveryFirstNameTakenStillWrites) {
  TempDir dir;
  const std::string file = dir.File("project.lpi");
  WriteBytes(file, "old");
  std::vector<std::string> names = {"project.lpi"};
  for (int number = 0; number < 8; ++number) {
    const std::string name = ".project.lpi.0000000" + std::to_string(number) + ".tmp";
    fs::create_directory(dir.path() / name);
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(ReplaceFileWhole(file, "new"), 0);
  EXPECT_EQ(ReadBytes(file), "new");
  EXPECT_EQ(test::NamesIn(dir.path()), names);
  // A new file too, linked in under its own name in one step.
  EXPECT_EQ(ReplaceFileWhole(dir.File("fresh.lpi"), "fresh"), 0);
  names.insert(names.begin() + 1, "fresh.lpi");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(test::NamesIn(dir.path()), names);
}

// The files this process holds open that have no name (yet), each with its mode.
std::vector<mode_t> UnnamedOpenFiles() {
  std::vector<mode_t> modes;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    struct stat info;
    if (::stat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 0) {
      modes.push_back(info.st_mode & 07777);
    }
  }
  return modes;
}

// The new file is its owner's alone while its content is written, whatever mode it ends with,
// and where the file system allows it has no name at all until it is committed. Its final mode
// comes once the content is complete (Finish), before the sync that makes both durable.
TEST(StagedFileTest, NewContentPrivateUntilCommitted) {
  TempDir dir;
  const std::string file = dir.File("shared.lpi");
  WriteBytes(file, "old");
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  const std::string fresh = dir.File("fresh.lpi");
  ScopedUmask mask(002);

  const std::vector<mode_t> unnamed_before = UnnamedOpenFiles();
  StagedFile shared;
  StagedFile created;
  ASSERT_EQ(shared.Open(file), 0);
  ASSERT_EQ(created.Open(fresh), 0);
  const std::string content(200000, 'n');  // more than one buffer's worth
  ASSERT_EQ(shared.Write(content.data(), content.size()), 0);
  ASSERT_EQ(created.Write("x", 1), 0);
  // Either beside the old file under a name of their own, or unnamed: mode 0600 both ways.
  auto staged_modes = [&] {
    std::vector<mode_t> modes;
    for (const std::string& name : test::NamesIn(dir.path())) {
      if (name != "shared.lpi") modes.push_back(ModeOf(dir.File(name)));
    }
    for (mode_t mode : UnnamedOpenFiles()) modes.push_back(mode);
    std::sort(modes.begin(), modes.end());
    return modes;
  };
  auto with = [&](mode_t first, mode_t second) {
    std::vector<mode_t> modes = unnamed_before;
    modes.push_back(first);
    modes.push_back(second);
    std::sort(modes.begin(), modes.end());
    return modes;
  };
  EXPECT_EQ(staged_modes(), with(0600, 0600));
  ASSERT_EQ(shared.Finish(), 0);
  ASSERT_EQ(created.Finish(), 0);
  EXPECT_EQ(staged_modes(), with(0644, 0664));
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_FALSE(fs::exists(fresh));

  ASSERT_EQ(shared.Commit(), 0);
  ASSERT_EQ(created.Commit(), 0);
  EXPECT_EQ(ReadBytes(file), content);
  EXPECT_EQ(ModeOf(file), 0644u);
  EXPECT_EQ(ModeOf(fresh), 0664u);
  EXPECT_EQ(test::NamesIn(dir.path()), (std::vector<std::string>{"fresh.lpi", "shared.lpi"}));
  EXPECT_EQ(UnnamedOpenFiles().size(), unnamed_before.size());
}

TEST(StagedFileTest, DroppedOrDiscardedLeavesOldFileAndNothingBeside) {
  TempDir dir;
  const std::string file = dir.File("project.lpi");
  WriteBytes(file, "old");
  {
    StagedFile dropped;
    ASSERT_EQ(dropped.Open(file), 0);
    ASSERT_EQ(dropped.Write("new", 3), 0);
    ASSERT_EQ(dropped.Finish(), 0);
  }
  StagedFile discarded;
  ASSERT_EQ(discarded.Open(file), 0);
  ASSERT_EQ(discarded.Write("new", 3), 0);
  discarded.Discard();
  EXPECT_NE(discarded.Commit(), 0);
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"project.lpi"});
}

// A file that comes to a new file's name after Open found none there (another program's, put
// there meanwhile) is no file the write checked: where the new file has no name until Commit, the
// name is taken in one step only while it is free, so the commit fails and that file stays. Where
// the new file is named beside it from the start, the name ends up holding one of the two whole.
// Either way nothing is left beside it.
TEST(StagedFileTest, FileThatCameToTheNameAfterOpenIsNotReplacedInOneStep) {
  TempDir dir;
  const std::string file = dir.File("fresh.lpi");
  StagedFile staged;
  ASSERT_EQ(staged.Open(file), 0);
  const bool unnamed = test::NamesIn(dir.path()).empty();
  ASSERT_EQ(staged.Write("new", 3), 0);
  WriteBytes(file, "theirs");
  const ErrorCode code = staged.Commit();
  if (unnamed) {
    EXPECT_TRUE(IsNameTaken(code)) << ErrorText(code);
    EXPECT_EQ(ReadBytes(file), "theirs");
  } else {
    EXPECT_TRUE(ReadBytes(file) == "theirs" || ReadBytes(file) == "new") << ReadBytes(file);
  }
  EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"fresh.lpi"});
}

// A document whose saved form is made mostly of escapes, so it outgrows any bound that counts
// its bytes unescaped: the limit is met only while the text is being written.
xml::Document QuoteHeavyDocument(std::size_t quotes) {
  return xml::Parse("<CONFIG a=\"" + std::string(quotes, '\'') + "\"/>", "quotes.lpi");
}

TEST(StreamedSaveTest, FullDiskMidSaveLeavesOldFileAndNothingBeside) {
  SmallDisk disk("256k");
  if (!disk.Mounted()) GTEST_SKIP() << "no small file system: " << disk.Why();
  const std::string file = (disk.path() / "project.lpi").string();
  const std::string old_bytes(20000, 'o');
  WriteBytes(file, old_bytes);

  // Well past the disk's size once escaped, and many buffers long.
  const xml::Document document = QuoteHeavyDocument(100000);
  try {
    xml::Save(document, file);
    FAIL() << "saving succeeded";
  } catch (const FileCreateError& error) {
    EXPECT_EQ(std::string(error.what()),
              "Unable to create file \"" + file + "\": " + ErrorText(ENOSPC));
  }
  EXPECT_EQ(ReadBytes(file), old_bytes);
  EXPECT_EQ(test::NamesIn(disk.path()), std::vector<std::string>{"project.lpi"});

  // What fits is saved whole.
  const xml::Document small = QuoteHeavyDocument(1000);
  xml::Save(small, file);
  EXPECT_EQ(ReadBytes(file), xml::SaveToString(small));
}

TEST(StreamedSaveTest, SizeLimitReachedMidSaveLeavesOldFileAndNothingBeside) {
  TempDir dir;
  const std::string file = dir.File("project.lpi");
  WriteBytes(file, "keep me");
  const xml::Document document = QuoteHeavyDocument(100000);
  const std::size_t saved_size = xml::SaveToString(document).size();
  ASSERT_GT(saved_size, 500000u);

  // Below the unescaped size the save is refused before it starts; between the two it is
  // refused after several buffers have been written.
  for (std::size_t limit : {std::size_t{50000}, std::size_t{300000}, saved_size - 1}) {
    try {
      xml::Save(document, file, limit);
      FAIL() << "saving succeeded with the limit " << limit;
    } catch (const FileCreateError& error) {
      EXPECT_EQ(std::string(error.what()),
                "Unable to create file \"" + file + "\": File too large");
    }
    EXPECT_EQ(ReadBytes(file), "keep me");
    EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"project.lpi"});
  }
  xml::Save(document, file, saved_size);
  EXPECT_EQ(ReadBytes(file), xml::SaveToString(document));
}

// Folders shared between users as on a real system: `shared` is world-writable (sticky like
// /tmp, or not), `home` is the victim's own, holding a file of the victim's.
class SharedFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RunningAsRoot()) GTEST_SKIP() << "switching users needs root";
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    fs::create_directory(Shared());
    fs::create_directory(Home());
    ASSERT_EQ(::chown(Home().c_str(), test::kVictim, test::kVictim), 0);
    ASSERT_EQ(::chmod(Home().c_str(), 0700), 0);
    WriteBytes(Secret(), "secret");
    ASSERT_EQ(::chown(Secret().c_str(), test::kVictim, test::kVictim), 0);
  }
  void MakeShared(mode_t mode) { ASSERT_EQ(::chmod(Shared().c_str(), mode), 0); }
  // A link in the shared folder to the victim's file, owned by `owner`.
  void PlantLink(const std::string& name, uid_t owner) {
    fs::create_symlink(Secret(), Shared() / name);
    ASSERT_EQ(::lchown((Shared() / name).c_str(), owner, owner), 0);
  }
  fs::path Shared() const { return dir_.path() / "shared"; }
  fs::path Home() const { return dir_.path() / "home"; }
  fs::path Secret() const { return Home() / "secret.txt"; }

  TempDir dir_;
};

// In a sticky world-writable folder a link is followed only when it is the user's own or the
// folder owner's, as the kernel does for open(); elsewhere links are followed as always.
struct PlantedLinkCase {
  const char* name;
  friend void PrintTo(const PlantedLinkCase& c, std::ostream* os) { *os << c.name; }
  mode_t folder_mode;
  uid_t link_owner;  // the folder's owner is root
  bool followed;
};

class PlantedLinkTest : public SharedFolderTest,
                        public ::testing::WithParamInterface<PlantedLinkCase> {};

TEST_P(PlantedLinkTest, FollowedOnlyWhenTheKernelWould) {
  MakeShared(GetParam().folder_mode);
  PlantLink("local.properties", GetParam().link_owner);
  const std::string link = (Shared() / "local.properties").string();
  const int result = test::RunAs(test::kVictim, [&] { return ReplaceFileWhole(link, "new"); });
  EXPECT_TRUE(fs::is_symlink(link));
  if (GetParam().followed) {
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadBytes(Secret()), "new");
  } else {
    EXPECT_EQ(result, EACCES);
    EXPECT_EQ(ReadBytes(Secret()), "secret");
  }
  EXPECT_EQ(test::NamesIn(Shared()), std::vector<std::string>{"local.properties"});
  EXPECT_EQ(test::NamesIn(Home()), std::vector<std::string>{"secret.txt"});
}

INSTANTIATE_TEST_SUITE_P(
    Links, PlantedLinkTest,
    ::testing::Values(
        PlantedLinkCase{"OtherUsersLinkInStickyFolder", 01777, test::kIntruder, false},
        PlantedLinkCase{"OwnLinkInStickyFolder", 01777, test::kVictim, true},
        PlantedLinkCase{"FolderOwnersLinkInStickyFolder", 01777, 0, true},
        PlantedLinkCase{"OtherUsersLinkInPlainSharedFolder", 0777, test::kIntruder, true},
        // Sticky but writable only by its owner: nobody else could have planted the link.
        PlantedLinkCase{"OtherUsersLinkInStickyPrivateFolder", 01755, test::kIntruder, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The link is checked at every step: a chain that passes through a planted link is refused too.
TEST_F(SharedFolderTest, PlantedLinkInsideAChainRefused) {
  MakeShared(01777);
  PlantLink("planted", test::kIntruder);
  const fs::path own_link = Home() / "project.lpi";
  fs::create_symlink(Shared() / "planted", own_link);
  ASSERT_EQ(::lchown(own_link.c_str(), test::kVictim, test::kVictim), 0);
  const int result =
      test::RunAs(test::kVictim, [&] { return ReplaceFileWhole(own_link.string(), "new"); });
  EXPECT_EQ(result, EACCES);
  EXPECT_EQ(ReadBytes(Secret()), "secret");
}

// Another user's link planted as any part of a name inside sticky shared folders: as a folder on
// the way, after which ".." climbs from the link's target, or as the file itself. The victim's
// home holds the same tree as the shared folder, so that each link leads to a file of the
// victim's. None is followed; nothing changes on either side.
struct MiddleLinkCase {
  const char* name;
  friend void PrintTo(const MiddleLinkCase& c, std::ostream* os) { *os << c.name; }
  const char* path;  // written, below the shared folder
  const char* link;  // the part that is the other user's link to the same part in the home
};

class MiddleLinkTest : public SharedFolderTest,
                       public ::testing::WithParamInterface<MiddleLinkCase> {};

TEST_P(MiddleLinkTest, PlantedLinkAtAnyPartRefused) {
  MakeShared(01777);
  // The shared tree: sticky world-writable folders s1 and s1/s2, as /tmp is.
  const fs::path link = Shared() / GetParam().link;
  for (const std::string folder : {"s1", "s1/s2"}) {
    const std::string linked = GetParam().link;
    if (folder == linked || folder.rfind(linked + "/", 0) == 0) break;  // the link stands there
    fs::create_directory(Shared() / folder);
    ASSERT_EQ(::chmod((Shared() / folder).c_str(), 01777), 0);
  }
  // The victim's own tree of the same shape.
  const fs::path mirror = Home() / "tree";
  fs::create_directories(mirror / "s1" / "s2");
  for (const char* file : {"s1/s2/demo.lpi", "s1/local.properties", "s1/ORVA_MELOX.ini"}) {
    WriteBytes(mirror / file, std::string("the victim's ") + file);
  }
  for (const auto& item : fs::recursive_directory_iterator(Home())) {
    ASSERT_EQ(::lchown(item.path().c_str(), test::kVictim, test::kVictim), 0);
  }
  fs::create_symlink(mirror / GetParam().link, link);
  ASSERT_EQ(::lchown(link.c_str(), test::kIntruder, test::kIntruder), 0);
  const auto home_before = Contents(Home());
  const auto shared_before = Contents(Shared());

  const std::string name = (Shared() / GetParam().path).string();
  EXPECT_EQ(test::RunAs(test::kVictim, [&] { return ReplaceFileWhole(name, "new"); }), EACCES);
  EXPECT_EQ(test::RunAs(test::kVictim, [&] { return ProbeReplaceFile(name); }), EACCES);
  EXPECT_EQ(Contents(Home()), home_before);
  EXPECT_EQ(Contents(Shared()), shared_before);

  // The victim's own link there is followed, as the kernel would.
  ASSERT_EQ(::lchown(link.c_str(), test::kVictim, test::kVictim), 0);
  EXPECT_EQ(test::RunAs(test::kVictim, [&] { return ReplaceFileWhole(name, "new"); }), 0);
  EXPECT_NE(Contents(Home()), home_before);
}

INSTANTIATE_TEST_SUITE_P(
    Parts, MiddleLinkTest,
    ::testing::Values(
        MiddleLinkCase{"ProjectFileFirstFolder", "s1/s2/demo.lpi", "s1"},
        MiddleLinkCase{"ProjectFileSecondFolder", "s1/s2/demo.lpi", "s1/s2"},
        MiddleLinkCase{"ProjectFileItself", "s1/s2/demo.lpi", "s1/s2/demo.lpi"},
        MiddleLinkCase{"LocalPropertiesFirstFolder", "s1/s2/../local.properties", "s1"},
        MiddleLinkCase{"LocalPropertiesFolderBeforeDotDot", "s1/s2/../local.properties", "s1/s2"},
        MiddleLinkCase{"LocalPropertiesItself", "s1/s2/../local.properties", "s1/local.properties"},
        MiddleLinkCase{"SettingsFileFolder", "s1/ORVA_MELOX.ini", "s1"},
        MiddleLinkCase{"SettingsFileItself", "s1/ORVA_MELOX.ini", "s1/ORVA_MELOX.ini"}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder that refuses a new file: the write is refused before anything is written, with the
// folder's name and the system's reason, even where the file itself may be written, since only a
// new file moved over the old one never leaves a file half old, half new.
TEST_F(SharedFolderTest, ReadOnlyFolderRefusesAndNamesTheFolder) {
  ASSERT_EQ(::chmod(Home().c_str(), 0500), 0);
  ASSERT_EQ(::chmod(Secret().c_str(), 0640), 0);
  const std::string expected =
      "the folder \"" + Home().string() + "\" takes no new file: Permission denied";
  for (const fs::path& file : {Secret(), Home() / "new.lpi"}) {
    SCOPED_TRACE(file);
    const std::string written = test::RunAsForText(test::kVictim, [&] {
      const ErrorCode code = ReplaceFileWhole(file.string(), "new");
      return ErrorText(code) + "; " + std::to_string(SystemError(code));
    });
    EXPECT_EQ(written, expected + "; " + std::to_string(EACCES));
    // The dry run's check says the same.
    EXPECT_EQ(test::RunAsForText(test::kVictim,
                                 [&] { return ErrorText(ProbeReplaceFile(file.string())); }),
              expected);
  }
  EXPECT_EQ(ReadBytes(Secret()), "secret");
  EXPECT_EQ(ModeOf(Secret().string()), 0640u);
  EXPECT_EQ(test::NamesIn(Home()), std::vector<std::string>{"secret.txt"});
}

// Another user's file in a sticky shared folder is not rewritten, even when its mode lets anyone
// write it: its owner could change it again after the tool wrote it. The refusal names the owner.
TEST_F(SharedFolderTest, OtherUsersFileInStickyFolderRefused) {
  MakeShared(01777);
  const fs::path file = Shared() / "demo.lpi";
  WriteBytes(file, "old");
  ASSERT_EQ(::chown(file.c_str(), test::kIntruder, test::kIntruder), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  EXPECT_EQ(test::RunAsForText(test::kVictim,
                               [&] { return ErrorText(ReplaceFileWhole(file.string(), "new")); }),
            "another user's file (uid " + std::to_string(test::kIntruder) +
                ") in a folder others may write to");
  EXPECT_EQ(ReadBytes(file), "old");
  struct stat info;
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, test::kIntruder);  // still the other user's file
  EXPECT_EQ(test::NamesIn(Shared()), std::vector<std::string>{"demo.lpi"});

  // One the user may not write stays as it is, for that reason.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  EXPECT_EQ(test::RunAs(test::kVictim, [&] { return ReplaceFileWhole(file.string(), "lost"); }),
            EACCES);
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_EQ(test::NamesIn(Shared()), std::vector<std::string>{"demo.lpi"});
}

// A folder that refuses the new file on a disk too full for it: refused before any byte, the old
// file intact and nothing beside it.
TEST(RefusedWriteTest, FullDiskAndReadOnlyFolderLeaveOldFileIntact) {
  SmallDisk disk("64k");
  if (!disk.Mounted()) GTEST_SKIP() << "no small file system: " << disk.Why();
  const fs::path folder = disk.path() / "ro";
  fs::create_directory(folder);
  const fs::path file = folder / "project.lpi";
  const std::string old_bytes(20000, 'o');
  WriteBytes(file, old_bytes);
  ASSERT_EQ(::chown(folder.c_str(), test::kVictim, test::kVictim), 0);
  ASSERT_EQ(::chown(file.c_str(), test::kVictim, test::kVictim), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
  const std::string too_big(200000, 'n');
  EXPECT_EQ(test::RunAs(test::kVictim,
                        [&] { return SystemError(ReplaceFileWhole(file.string(), too_big)); }),
            EACCES);
  EXPECT_EQ(ReadBytes(file), old_bytes);
  EXPECT_EQ(test::NamesIn(folder), std::vector<std::string>{"project.lpi"});
}

// Replacing keeps what it can of the old file besides its mode: the extended attributes any user
// may set on their own files, and no others (a trusted one is the system's, not the file's).
TEST(ReplaceKeepsWhatItCanTest, UserAttributesCopied) {
  TempDir dir;
  const std::string file = dir.File("project.lpi");
  WriteBytes(file, "old");
  const std::string binary("a\0b\xFF", 4);
  if (::setxattr(file.c_str(), "user.note", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "no user attributes here: " << ErrorText(errno);
  }
  ASSERT_EQ(::setxattr(file.c_str(), "user.binary", binary.data(), binary.size(), 0), 0);
  ASSERT_EQ(::setxattr(file.c_str(), "user.empty", "", 0, 0), 0);
  const bool trusted = ::setxattr(file.c_str(), "trusted.orva", "x", 1, 0) == 0;  // root only

  ASSERT_EQ(ReplaceFileWhole(file, "new"), 0);
  EXPECT_EQ(ReadBytes(file), "new");
  auto attribute = [&](const char* name) {
    char value[64];
    const ssize_t length = ::getxattr(file.c_str(), name, value, sizeof value);
    return length < 0 ? std::string("(none)")
                      : std::string(value, static_cast<std::size_t>(length));
  };
  EXPECT_EQ(attribute("user.note"), "kept");
  EXPECT_EQ(attribute("user.binary"), binary);
  EXPECT_EQ(attribute("user.empty"), "");
  if (trusted) {
    EXPECT_EQ(attribute("trusted.orva"), "(none)");
  }
  EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"project.lpi"});
}

// Another user's file in a folder both may write to (not sticky): the new file keeps the old
// group when the user belongs to it, and is the user's own (no other owner can be given).
TEST_F(SharedFolderTest, GroupKeptForAnotherUsersFile) {
  MakeShared(0777);
  const fs::path file = Shared() / "team.lpi";
  WriteBytes(file, "old");
  ASSERT_EQ(::chown(file.c_str(), test::kIntruder, test::kSharedGroup), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
  const int result = test::RunAs(
      test::kVictim, [&] { return ReplaceFileWhole(file.string(), "new"); }, {test::kSharedGroup});
  EXPECT_EQ(result, 0);
  struct stat info;
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(ReadBytes(file), "new");
  EXPECT_EQ(info.st_uid, test::kVictim);
  EXPECT_EQ(info.st_gid, test::kSharedGroup);
  EXPECT_EQ(info.st_mode & 07777, 0664u);

  // Not a member (the file open to anyone, so that the user may write it): the user's own group.
  ASSERT_EQ(::chown(file.c_str(), test::kIntruder, test::kSharedGroup), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  EXPECT_EQ(test::RunAs(test::kVictim, [&] { return ReplaceFileWhole(file.string(), "again"); }),
            0);
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_gid, test::kVictim);
  EXPECT_EQ(test::NamesIn(Shared()), std::vector<std::string>{"team.lpi"});
}

// Sets or clears a file system flag (append-only, immutable) for one test; needs root and a file
// system that keeps such flags.
class ScopedInodeFlag {
 public:
  ScopedInodeFlag(const fs::path& path, int flag) : path_(path), flag_(flag) {
    set_ = Change(true);
    if (!set_) why_ = RunningAsRoot() ? ErrorText(errno) : "setting it needs root";
  }
  ~ScopedInodeFlag() {
    if (set_) Change(false);
  }
  bool Set() const { return set_; }
  const std::string& Why() const { return why_; }

 private:
  bool Change(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? flags | flag_ : flags & ~flag_;
      done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return done;
  }

  fs::path path_;
  int flag_;
  bool set_ = false;
  std::string why_;
};

// An append-only folder takes new files but lets none go or be replaced: a replacing write is
// refused before it makes anything there, named and with the system's reason, so no run leaves a
// file behind that nobody could remove. A new file still gets in whole, in one step.
TEST(AppendOnlyFolderTest, ReplaceRefusedAndNothingLeftBehind) {
  TempDir dir;
  const fs::path folder = dir.path() / "kept";
  fs::create_directory(folder);
  const std::string file = (folder / "project.lpi").string();
  WriteBytes(file, "old");
  ScopedInodeFlag append_only(folder, FS_APPEND_FL);
  if (!append_only.Set()) GTEST_SKIP() << "no append-only folder here: " << append_only.Why();

  const std::string refused = "the folder \"" + folder.string() +
                              "\" lets none of its files be replaced: " + ErrorText(EPERM);
  for (int run = 0; run < 3; ++run) {
    const ErrorCode code = ReplaceFileWhole(file, "new");
    EXPECT_EQ(ErrorText(code), refused);
    EXPECT_EQ(SystemError(code), EPERM);
    EXPECT_EQ(ProbeReplaceFile(file), code);
  }
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_EQ(test::NamesIn(folder), std::vector<std::string>{"project.lpi"});

  const std::string fresh = (folder / "new.lpi").string();
  EXPECT_EQ(ProbeReplaceFile(fresh), 0);
  ASSERT_EQ(ReplaceFileWhole(fresh, "whole"), 0);
  EXPECT_EQ(ReadBytes(fresh), "whole");
  EXPECT_EQ(test::NamesIn(folder), (std::vector<std::string>{"new.lpi", "project.lpi"}));
}

// A file the system keeps from change is refused, as its folder is for every other file.
TEST(ImmutableFileTest, RefusedAndUnchanged) {
  TempDir dir;
  const std::string file = dir.File("project.lpi");
  WriteBytes(file, "old");
  for (int flag : {FS_IMMUTABLE_FL, FS_APPEND_FL}) {
    SCOPED_TRACE(flag);
    ScopedInodeFlag kept(file, flag);
    if (!kept.Set()) GTEST_SKIP() << "no such file flag here: " << kept.Why();
    EXPECT_EQ(ReplaceFileWhole(file, "new"), EPERM);
    EXPECT_EQ(ProbeReplaceFile(file), EPERM);
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(test::NamesIn(dir.path()), std::vector<std::string>{"project.lpi"});
  }
}

// A whole name longer than the system takes at once (PATH_MAX) is looked at through its folders,
// part by part, with the rule for links that names of any length follow: the user's own link on
// the way is followed, another user's in a sticky world-writable folder is not.
TEST(LongNameTest, WholeNamesPastTheLimitAreLookedAtThroughTheirFolders) {
  TempDir dir;
  const test::FlattenedAtEnd flattened(dir.path());
  std::vector<std::string> parts;
  std::string whole = dir.File("");
  while (whole.size() < 2 * PATH_MAX) {
    parts.push_back(std::string(200, static_cast<char>('a' + parts.size())));
    whole += parts.back() + "/";
  }
  ASSERT_TRUE(test::WriteInChain(dir.path(), parts, "file.txt", "x"));
  {
    const test::HeldFd end = test::OpenChain(dir.path(), parts, false);
    ASSERT_EQ(::symlinkat("file.txt", end.get(), "link.txt"), 0);
    ASSERT_EQ(::symlinkat("none", end.get(), "dangling"), 0);
    ASSERT_EQ(::mkdirat(end.get(), "sub", 0755), 0);
  }
  // A link to the sixth folder inside the fifth, and the name that passes through it.
  const std::vector<std::string> fifth(parts.begin(), parts.begin() + 5);
  const test::HeldFd hop_folder = test::OpenChain(dir.path(), fifth, false);
  ASSERT_EQ(::symlinkat(parts[5].c_str(), hop_folder.get(), "hop"), 0);
  std::string via_hop = dir.File("");
  for (std::size_t i = 0; i < parts.size(); ++i) via_hop += (i == 5 ? "hop" : parts[i]) + "/";

  EXPECT_TRUE(IsExistingFile(whole + "file.txt"));
  EXPECT_TRUE(IsExistingFile(whole + "link.txt"));
  EXPECT_TRUE(IsExistingFile(via_hop + "file.txt"));
  EXPECT_FALSE(IsExistingFile(whole + "dangling"));
  EXPECT_FALSE(IsExistingFile(whole + "sub"));
  EXPECT_FALSE(IsExistingFile(whole + "none"));
  EXPECT_TRUE(IsExistingFolder(whole + "sub"));
  EXPECT_TRUE(IsExistingFolder(whole + "sub/"));
  EXPECT_TRUE(IsExistingFolder(via_hop));
  EXPECT_FALSE(IsExistingFolder(whole + "file.txt"));
  EXPECT_TRUE(IsSymbolicLink(whole + "link.txt"));
  EXPECT_TRUE(IsSymbolicLink(whole + "dangling"));
  EXPECT_FALSE(IsSymbolicLink(whole + "file.txt"));
  std::string bytes;
  EXPECT_EQ(ReadWholeFile(whole + "link.txt", bytes), 0);
  EXPECT_EQ(bytes, "x");
  EXPECT_EQ(ReadWholeFile(whole + "sub", bytes), EISDIR);
  EXPECT_EQ(ReadWholeFile(whole + "none", bytes), ENOENT);
  std::string by_link;
  std::string by_name;
  EXPECT_EQ(FileIdentity(via_hop + "link.txt", by_link), 0);
  EXPECT_EQ(FileIdentity(whole + "file.txt", by_name), 0);
  EXPECT_EQ(by_link, by_name);

  if (!RunningAsRoot()) return;  // another user's link needs root to plant
  const test::HeldFd parent = test::OpenChain(dir.path(), {fifth.begin(), fifth.end() - 1}, false);
  ASSERT_EQ(::fchmodat(parent.get(), fifth.back().c_str(), 01777, 0), 0);
  ASSERT_EQ(
      ::fchownat(hop_folder.get(), "hop", test::kIntruder, test::kIntruder, AT_SYMLINK_NOFOLLOW),
      0);
  EXPECT_EQ(
      test::RunAs(test::kVictim, [&] { return IsExistingFile(via_hop + "file.txt") ? 1 : 0; }), 0);
  EXPECT_EQ(test::RunAs(test::kVictim,
                        [&] {
                          std::string read;
                          return ReadWholeFile(via_hop + "file.txt", read);
                        }),
            EACCES);
  EXPECT_EQ(test::RunAs(test::kVictim, [&] { return IsExistingFile(whole + "file.txt") ? 1 : 0; }),
            1);
  ASSERT_EQ(::fchownat(hop_folder.get(), "hop", test::kVictim, test::kVictim, AT_SYMLINK_NOFOLLOW),
            0);
  EXPECT_EQ(
      test::RunAs(test::kVictim, [&] { return IsExistingFile(via_hop + "file.txt") ? 1 : 0; }), 1);
}

TEST(ReadWholeFileTest, ReadsExactBytes) {
  TempDir dir;
  std::string bytes = "\xEF\xBB\xBFline\r\nnext\0zero\n";
  for (int i = 0; bytes.size() < 3'000'000; ++i) bytes += std::to_string(i) + "\r\n";
  WriteBytes(dir.path() / "big", bytes);
  std::string read = "previous content";
  ASSERT_EQ(ReadWholeFile(dir.File("big"), read), 0);
  EXPECT_TRUE(read == bytes);
  // The reader's buffer is filled without a zero-fill first; a NUL must still end it.
  TextBuffer buffer(std::string_view("previous content"));
  ASSERT_EQ(ReadWholeFile(dir.File("big"), buffer), 0);
  EXPECT_TRUE(buffer.view() == bytes);
  EXPECT_EQ(buffer.data()[buffer.size()], '\0');

  WriteBytes(dir.path() / "empty", "");
  ASSERT_EQ(ReadWholeFile(dir.File("empty"), read), 0);
  EXPECT_EQ(read, "");
  ASSERT_EQ(ReadWholeFile(dir.File("empty"), buffer), 0);
  EXPECT_EQ(buffer.size(), 0u);
  EXPECT_EQ(buffer.data()[0], '\0');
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
  EXPECT_EQ(ReadWholeFile(pipe, read), NotRegularFileError());
  EXPECT_EQ(ReadWholeFile("/dev/zero", read), NotRegularFileError());
  EXPECT_EQ(ErrorText(NotRegularFileError()), "not a regular file");
}

TEST(ReadWholeFileTest, ProjectFileThatIsNoRegularFileNamedSo) {
  TempDir dir;
  const std::string pipe = dir.File("pipe.lpi");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  for (const std::string& name : {pipe, std::string("/dev/null")}) {
    try {
      xml::Load(name);
      ADD_FAILURE() << "loaded " << name;
    } catch (const FileOpenError& error) {
      EXPECT_EQ(std::string(error.what()),
                "Unable to open file \"" + name + "\": not a regular file");
    }
  }
}

TEST(ReadWholeFileTest, FileWithoutReadPermissionRefused) {
  if (test::RunRestAsOrdinaryUser()) return;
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

void PrintTo(const SaveFailureCase& c, std::ostream* out) { *out << c.name; }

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
