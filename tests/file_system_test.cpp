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
#include "other_user.h"
#include "test_support.h"
#include "test_tree.h"
#include "xml_document.h"
#include "xml_reader.h"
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

// A real full disk: a small memory file system, mounted for one test (root only).
class SmallDisk {
 public:
  explicit SmallDisk(const char* size) : mount_point_(dir_.path() / "small") {
    fs::create_directory(mount_point_);
    const std::string options = std::string("size=") + size;
    mounted_ =
        RunningAsRoot() && ::mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!mounted_) why_ = RunningAsRoot() ? ErrorText(errno) : "mounting needs root";
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(mount_point_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  const fs::path& path() const { return mount_point_; }

 private:
  TempDir dir_;
  fs::path mount_point_;
  bool mounted_ = false;
  std::string why_;
};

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
  EXPECT_EQ(Listing(mount_point), std::vector<std::string>{"project.lpi"});
  // What does fit still replaces the file.
  ASSERT_EQ(ReplaceFileWhole(file, "small"), 0);
  EXPECT_EQ(ReadBytes(file), "small");
}

// The new file is its owner's alone while its content is written, whatever mode it ends with.
TEST(StagedFileTest, NewContentPrivateUntilCommitted) {
  TempDir dir;
  const std::string file = dir.File("shared.lpi");
  WriteBytes(file, "old");
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  const std::string fresh = dir.File("fresh.lpi");
  ScopedUmask mask(002);

  StagedFile shared;
  StagedFile created;
  ASSERT_EQ(shared.Open(file), 0);
  ASSERT_EQ(created.Open(fresh), 0);
  const std::string content(200000, 'n');  // more than one buffer's worth
  ASSERT_EQ(shared.Write(content.data(), content.size()), 0);
  ASSERT_EQ(shared.Finish(), 0);
  ASSERT_EQ(created.Write("x", 1), 0);
  ASSERT_EQ(created.Finish(), 0);
  std::vector<std::string> names = Listing(dir.path());
  ASSERT_EQ(names.size(), 3u);
  for (const std::string& name : names) {
    if (name == "shared.lpi") continue;
    EXPECT_EQ(ModeOf(dir.File(name)), 0600u) << name;
  }
  EXPECT_EQ(ReadBytes(file), "old");
  EXPECT_FALSE(fs::exists(fresh));

  ASSERT_EQ(shared.Commit(), 0);
  ASSERT_EQ(created.Commit(), 0);
  EXPECT_EQ(ReadBytes(file), content);
  EXPECT_EQ(ModeOf(file), 0644u);
  EXPECT_EQ(ModeOf(fresh), 0664u);
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"fresh.lpi", "shared.lpi"}));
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
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"project.lpi"});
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
  EXPECT_EQ(Listing(disk.path()), std::vector<std::string>{"project.lpi"});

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
    EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"project.lpi"});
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
  EXPECT_EQ(Listing(Shared()), std::vector<std::string>{"local.properties"});
  EXPECT_EQ(Listing(Home()), std::vector<std::string>{"secret.txt"});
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

// A folder that refuses a new file or the move over the old one, while the file itself may be
// written: the file is rewritten in place, with nothing left beside it.
TEST_F(SharedFolderTest, ReadOnlyFolderOfTheUsersFileWrittenInPlace) {
  ASSERT_EQ(::chmod(Home().c_str(), 0500), 0);
  ASSERT_EQ(::chmod(Secret().c_str(), 0640), 0);
  const std::string file = Secret().string();
  const std::string longer(200000, 'n');  // many buffers' worth
  EXPECT_EQ(test::RunAs(test::kVictim, [&] { return ReplaceFileWhole(file, longer); }), 0);
  EXPECT_EQ(ReadBytes(file), longer);
  EXPECT_EQ(test::RunAs(test::kVictim, [&] { return ReplaceFileWhole(file, "short"); }), 0);
  EXPECT_EQ(ReadBytes(file), "short");
  EXPECT_EQ(ModeOf(file), 0640u);
  EXPECT_EQ(Listing(Home()), std::vector<std::string>{"secret.txt"});
  // No file there yet: nothing to write in place, so the folder's refusal stands.
  const std::string fresh = (Home() / "new.lpi").string();
  EXPECT_EQ(test::RunAs(test::kVictim, [&] { return ReplaceFileWhole(fresh, "x"); }), EACCES);
  EXPECT_EQ(Listing(Home()), std::vector<std::string>{"secret.txt"});
}

TEST_F(SharedFolderTest, OtherUsersFileInStickyFolderWrittenInPlace) {
  MakeShared(01777);
  const fs::path file = Shared() / "demo.lpi";
  WriteBytes(file, "old");
  ASSERT_EQ(::chown(file.c_str(), test::kIntruder, test::kIntruder), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
  EXPECT_EQ(test::RunAs(test::kVictim, [&] { return ReplaceFileWhole(file.string(), "new"); }), 0);
  EXPECT_EQ(ReadBytes(file), "new");
  struct stat info;
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, test::kIntruder);  // still the other user's file
  EXPECT_EQ(Listing(Shared()), std::vector<std::string>{"demo.lpi"});

  // One the user may not write stays as it is.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  EXPECT_EQ(test::RunAs(test::kVictim, [&] { return ReplaceFileWhole(file.string(), "lost"); }),
            EACCES);
  EXPECT_EQ(ReadBytes(file), "new");
  EXPECT_EQ(Listing(Shared()), std::vector<std::string>{"demo.lpi"});
}

// The in-place write claims its space first: a disk too full for the new content fails before
// any old byte changes.
TEST(InPlaceWriteTest, FullDiskLeavesOldFileIntact) {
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
  EXPECT_EQ(test::RunAs(test::kVictim, [&] { return ReplaceFileWhole(file.string(), too_big); }),
            ENOSPC);
  EXPECT_EQ(ReadBytes(file), old_bytes);
  EXPECT_EQ(Listing(folder), std::vector<std::string>{"project.lpi"});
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
