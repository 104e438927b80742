// `orva-transfer write` run by one ordinary user beside another who attacks through a shared
// sticky folder (as /tmp is): planted links and files, a folder swapped while the program runs,
// and the program killed at each of its writes. Afterwards the victim's own files are byte for
// byte as they were, and each file written is either its old or its new self.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "other_user.h"
#include "process_runner.h"
#include "test_support.h"
#include "traced_process.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::Contents;
using test::Fixture;
using test::HaveStrace;
using test::kIntruder;
using test::kVictim;
using test::ProcessResult;
using test::ReadBytes;
using test::Started;
using test::TempDir;
using test::Traced;
using test::WaitUntilStoppedAt;
using test::WriteBytes;

void Own(const fs::path& path, uid_t user) {
  ASSERT_EQ(::lchown(path.c_str(), user, user), 0) << path;
}

// A copy of orva-transfer that any user may run (the build folder may be private), and the way
// to run it as an ordinary user: setpriv (util-linux) needs no account for the ids.
class SharedFolderAttackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test::RunningAsRoot()) GTEST_SKIP() << "switching users needs root";
    ASSERT_EQ(::chmod(temp_.path().c_str(), 0755), 0);
    fs::create_directories(temp_.path() / "program");
    fs::copy_file(ORVA_TRANSFER_EXE, Program());
    fs::create_directory(Shared());
    ASSERT_EQ(::chmod(Shared().c_str(), 01777), 0);
    // The victim's home: the source project, a note, and a real project of the victim's.
    fs::create_directories(Home() / "proj" / "real" / "app");
    fs::copy_file(Fixture("source.lpi"), Home() / "source.lpi");
    WriteBytes(Home() / "notes.xml", "<notes>the victim's</notes>\n");
    fs::copy_file(Fixture("demo.lpi"), Home() / "proj" / "real" / "app" / "real.lpi");
    WriteBytes(Home() / "proj" / "real" / "local.properties", "sdk.dir=/the/victims\r\n");
    Own(Home(), kVictim);
    for (const auto& item : fs::recursive_directory_iterator(Home())) Own(item.path(), kVictim);
    ASSERT_EQ(::chmod(Home().c_str(), 0700), 0);
    home_before_ = Contents(Home());
  }

  fs::path Program() const { return temp_.path() / "program" / "orva-transfer"; }
  fs::path Shared() const { return temp_.path() / "shared"; }
  fs::path Home() const { return temp_.path() / "home"; }
  std::string Source() const { return (Home() / "source.lpi").string(); }

  // The command line that runs orva-transfer ARGS as the victim.
  std::vector<std::string> AsVictim(const std::vector<std::string>& args) const {
    std::vector<std::string> command = {"/usr/bin/setpriv", "--reuid=" + std::to_string(kVictim),
                                        "--regid=" + std::to_string(kVictim), "--clear-groups",
                                        Program().string()};
    command.insert(command.end(), args.begin(), args.end());
    return command;
  }

  ProcessResult RunVictim(const std::vector<std::string>& args) const {
    const std::vector<std::string> command = AsVictim(args);
    return test::RunProcess(command[0], {command.begin() + 1, command.end()}, Home().string());
  }

  // A folder of the victim's or the intruder's in the shared folder, holding `demo` in app/.
  fs::path PlaceDemo(const std::string& folder, uid_t owner, mode_t mode, mode_t file_mode) {
    const fs::path app = Shared() / folder / "app";
    fs::create_directories(app);
    const fs::path demo = app / (folder + ".lpi");
    fs::copy_file(Fixture("demo.lpi"), demo);
    for (const fs::path& path : {Shared() / folder, app, demo}) {
      Own(path, owner);
      EXPECT_EQ(::chmod(path.c_str(), path == demo ? file_mode : mode), 0);
    }
    return demo;
  }

  // Another user's link `name` (in the shared tree) to `target`.
  void PlantLink(const fs::path& name, const fs::path& target) {
    fs::create_symlink(target, name);
    Own(name, kIntruder);
  }

  void ExpectHomeUnchanged() { EXPECT_EQ(Contents(Home()), home_before_); }

  TempDir temp_;
  std::map<std::string, std::string> home_before_;
};

// The walk takes no link of another user's, nor a link of the user's own that leads out of the
// named folder: neither the victim's note nor the victim's real project is rewritten, and no
// local.properties appears beside them. The victim's own demo there is written.
TEST_F(SharedFolderAttackTest, WalkTakesNoPlantedLinkNorOneLeadingOut) {
  const fs::path mine = PlaceDemo("mine", kVictim, 0755, 0644);
  const fs::path other = Shared() / "other" / "app";
  fs::create_directories(other);
  Own(Shared() / "other", kIntruder);
  Own(other, kIntruder);
  PlantLink(other / "a.lpi", Home() / "notes.xml");
  PlantLink(other / "b.lpi", Home() / "proj" / "real" / "app" / "real.lpi");
  fs::create_symlink(Home() / "proj" / "real" / "app" / "real.lpi", mine.parent_path() / "own.lpi");
  Own(mine.parent_path() / "own.lpi", kVictim);

  ProcessResult run = RunVictim({"write", "--verbose", "--from", Source(), Shared().string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, mine.string() + ": written\n");
  EXPECT_EQ(run.err, "");
  ExpectHomeUnchanged();
  EXPECT_FALSE(fs::exists(Shared() / "other" / "local.properties"));
  EXPECT_TRUE(fs::exists(Shared() / "mine" / "local.properties"));
}

// A link planted as a folder in the middle of a demo's name: the kernel checks only a name's
// last part, so the program checks every part below a sticky shared folder itself.
TEST_F(SharedFolderAttackTest, PlantedMiddleFolderLinkRefused) {
  PlantLink(Shared() / "demo1", Home() / "proj" / "real");
  const std::string demo = (Shared() / "demo1" / "app" / "real.lpi").string();
  for (const char* mode : {"--dry-run", "--verbose"}) {
    SCOPED_TRACE(mode);
    ProcessResult run = RunVictim({"write", mode, "--from", Source(), demo});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "orva-transfer: " + demo + ": Unable to open file \"" + demo +
                           "\": Permission denied\n");
    ExpectHomeUnchanged();
  }
}

// Another user's local.properties in a sticky shared folder, open to anyone: writing into it
// would leave it that user's, who could change it before the build reads it. Refused, naming the
// owner, before the demo changes.
TEST_F(SharedFolderAttackTest, OtherUsersLocalPropertiesRefused) {
  fs::create_directories(Shared() / "app");
  const fs::path demo = Shared() / "app" / "demo.lpi";
  fs::copy_file(Fixture("demo.lpi"), demo);
  Own(Shared() / "app", kVictim);
  Own(demo, kVictim);
  const fs::path properties = Shared() / "local.properties";
  WriteBytes(properties, "sdk.dir=/the/intruders\r\n");
  Own(properties, kIntruder);
  ASSERT_EQ(::chmod(properties.c_str(), 0666), 0);
  const auto before = Contents(Shared());

  const std::string reason =
      "another user's file (uid " + std::to_string(kIntruder) + ") in a folder others may write to";
  for (const char* mode : {"--dry-run", "--verbose"}) {
    SCOPED_TRACE(mode);
    ProcessResult run = RunVictim({"write", mode, "--from", Source(), demo.string()});
    EXPECT_EQ(run.exit_code, 1);
    // Named as local.properties, the file refused.
    EXPECT_EQ(run.err, "orva-transfer: " + demo.string() + ": Unable to create file \"" +
                           (Shared() / "local.properties").string() + "\": " + reason + "\n");
    EXPECT_EQ(Contents(Shared()), before);
  }
}

// A team folder shared by a group (root:team, 2775), not sticky: the kernel guards no link there,
// so another member's link at a demo's local.properties would lead the victim's write into the
// victim's own files. The walk follows no link of another user's, at any file it touches: that
// demo fails, naming the file and why; the victim's note is not appended to, and no backup
// copies the victim's private file into the team folder. The victim's own demo is written.
TEST_F(SharedFolderAttackTest, OtherMembersLinkAtLocalPropertiesInAGroupFolderRefused) {
  const fs::path team = temp_.path() / "team";
  fs::create_directory(team);
  ASSERT_EQ(::chown(team.c_str(), 0, test::kSharedGroup), 0);
  ASSERT_EQ(::chmod(team.c_str(), 02775), 0);
  WriteBytes(Home() / "notes.txt", "the victim's notes\n");
  fs::create_directories(Home() / "private");
  WriteBytes(Home() / "private" / "keystore.properties", "storePassword=s3cret\n");
  Own(Home() / "notes.txt", kVictim);
  Own(Home() / "private", kVictim);
  Own(Home() / "private" / "keystore.properties", kVictim);
  ASSERT_EQ(::chmod((Home() / "private").c_str(), 0700), 0);
  ASSERT_EQ(::chmod((Home() / "private" / "keystore.properties").c_str(), 0644), 0);
  home_before_ = Contents(Home());
  // The victim's demo, and two of the intruder's, open to the group, each with a planted link.
  std::vector<fs::path> demos;
  for (const auto& [folder, owner] :
       {std::pair<std::string, uid_t>{"a", kVictim}, {"b", kIntruder}, {"c", kIntruder}}) {
    fs::create_directories(team / folder / "app");
    const fs::path demo = team / folder / "app" / (folder + ".lpi");
    fs::copy_file(Fixture("demo.lpi"), demo);
    for (const fs::path& path : {team / folder, team / folder / "app", demo}) {
      ASSERT_EQ(::lchown(path.c_str(), owner, test::kSharedGroup), 0);
      ASSERT_EQ(::chmod(path.c_str(), path == demo ? 0664 : 02775), 0);
    }
    demos.push_back(demo);
  }
  PlantLink(team / "b" / "local.properties", Home() / "notes.txt");
  PlantLink(team / "c" / "local.properties", Home() / "private" / "keystore.properties");

  std::vector<std::string> command =
      AsVictim({"write", "-b", "--verbose", "--from", Source(), team.string()});
  command[3] = "--groups=" + std::to_string(test::kSharedGroup);  // in place of --clear-groups
  ProcessResult run =
      test::RunProcess(command[0], {command.begin() + 1, command.end()}, Home().string());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, demos[0].string() + ": written\n");
  const std::string reason = "\": another user's link (uid " + std::to_string(kIntruder) + ")\n";
  EXPECT_EQ(run.err, "orva-transfer: " + demos[1].string() + ": Unable to create file \"" +
                         (team / "b" / "local.properties").string() + reason +
                         "orva-transfer: " + demos[2].string() + ": Unable to create file \"" +
                         (team / "c" / "local.properties").string() + reason +
                         "orva-transfer: 1 written, 2 failed\n");
  ExpectHomeUnchanged();
  for (const char* folder : {"b", "c"}) {
    EXPECT_EQ(ReadBytes(team / folder / "app" / (std::string(folder) + ".lpi")),
              ReadBytes(Fixture("demo.lpi")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(team / folder / "local.properties~")));
    EXPECT_FALSE(fs::exists(team / folder / "app" / (std::string(folder) + ".lpi~")));
  }
  EXPECT_TRUE(fs::exists(team / "a" / "local.properties"));

  // Named on its own, another member's link at a project file is not followed either.
  const fs::path planted = team / "b" / "app" / "real.lpi";
  PlantLink(planted, Home() / "proj" / "real" / "app" / "real.lpi");
  command = AsVictim({"write", "--from", Source(), planted.string()});
  command[3] = "--groups=" + std::to_string(test::kSharedGroup);
  run = test::RunProcess(command[0], {command.begin() + 1, command.end()}, Home().string());
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "orva-transfer: " + planted.string() + ": Unable to open file \"" +
                         planted.string() + "\": another user's link (uid " +
                         std::to_string(kIntruder) + ")\n");
  ExpectHomeUnchanged();
}

// Root walking a user's tree follows none of that user's links: a link at a demo's
// local.properties to a file of root's is refused, and that file stays as it was.
TEST_F(SharedFolderAttackTest, RootWalkingAUsersTreeFollowsNoneOfTheUsersLinks) {
  const fs::path tree = Home() / "tree";
  const fs::path demo = tree / "d" / "app" / "d.lpi";
  fs::create_directories(demo.parent_path());
  fs::copy_file(Fixture("demo.lpi"), demo);
  const fs::path roots = temp_.path() / "roots.conf";
  WriteBytes(roots, "root's own\n");
  fs::create_symlink(roots, tree / "d" / "local.properties");
  for (const fs::path& path :
       {tree, tree / "d", tree / "d" / "app", demo, tree / "d" / "local.properties"}) {
    Own(path, kVictim);
  }
  ProcessResult run =
      test::RunProcess(Program().string(), {"write", "-b", "--from", Source(), tree.string()}, "");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "orva-transfer: " + demo.string() + ": Unable to create file \"" +
                         (tree / "d" / "local.properties").string() +
                         "\": another user's link (uid " + std::to_string(kVictim) + ")\n");
  EXPECT_EQ(ReadBytes(roots), "root's own\n");
  EXPECT_EQ(ReadBytes(demo), ReadBytes(Fixture("demo.lpi")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree / "d" / "local.properties~")));
}

// Root backing up a user's tree: the user's links at the backup names, pointing at root's own
// files, are replaced by the backups, never followed; each backup is a plain file of the user's
// with the old bytes, and root's files stay as they were.
TEST_F(SharedFolderAttackTest, RootBackingUpAUsersTreeFollowsNoLinkAtABackupName) {
  const fs::path tree = Home() / "tree";
  const fs::path demo = tree / "d" / "app" / "d.lpi";
  fs::create_directories(demo.parent_path());
  fs::copy_file(Fixture("demo.lpi"), demo);
  const std::string old_properties = "sdk.dir=/old\n";
  WriteBytes(tree / "d" / "local.properties", old_properties);
  const fs::path roots = temp_.path() / "roots.conf";
  WriteBytes(roots, "root's own\n");
  fs::create_symlink(roots, demo.string() + "~");
  fs::create_symlink(roots, tree / "d" / "local.properties~");
  for (const fs::path& path :
       {tree, tree / "d", tree / "d" / "app", demo, tree / "d" / "local.properties",
        fs::path(demo.string() + "~"), tree / "d" / "local.properties~"}) {
    Own(path, kVictim);
  }
  ProcessResult run =
      test::RunProcess(Program().string(), {"write", "-b", "--from", Source(), tree.string()}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(roots), "root's own\n");
  for (const auto& [backup, bytes] :
       {std::pair<fs::path, std::string>{demo.string() + "~", ReadBytes(Fixture("demo.lpi"))},
        {tree / "d" / "local.properties~", old_properties}}) {
    SCOPED_TRACE(backup.string());
    struct stat info;
    ASSERT_EQ(::lstat(backup.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_uid, kVictim);
    EXPECT_EQ(ReadBytes(backup), bytes);
  }
  EXPECT_NE(ReadBytes(demo), ReadBytes(Fixture("demo.lpi")));
}

// A resave large enough to be written on a second thread follows the same rule for links in a
// sticky folder: another user's link to the victim's project is refused before anything is
// written, and the victim's own link there is followed, the link staying a link.
TEST_F(SharedFolderAttackTest, LargeResaveFollowsOnlyTheUsersOwnLinkInAStickyFolder) {
  // Four-space indents and single quotes, saved with two and double quotes; LF kept.
  std::string project = "<?xml version=\"1.0\"?>\n<CONFIG>\n";
  std::string saved = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n";
  for (int i = 0; i < 20000; ++i) {
    const std::string value = std::string(120, 'v') + std::to_string(i);
    project += "    <Item Value='" + value + "'/>\n";
    saved += "  <Item Value=\"" + value + "\"/>\n";
  }
  project += "</CONFIG>\n";
  saved += "</CONFIG>\n";
  const fs::path real = Home() / "big.lpi";
  WriteBytes(real, project);
  Own(real, kVictim);
  home_before_ = Contents(Home());

  const fs::path planted = Shared() / "planted.lpi";
  PlantLink(planted, real);
  ProcessResult run = RunVictim({"resave", planted.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "orva-transfer: Unable to create file \"" + planted.string() +
                         "\": Permission denied\n");
  ExpectHomeUnchanged();
  EXPECT_EQ(test::NamesIn(Shared()), std::vector<std::string>{"planted.lpi"});

  const fs::path own = Shared() / "own.lpi";
  fs::create_symlink(real, own);
  Own(own, kVictim);
  run = RunVictim({"resave", own.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::is_symlink(own));
  EXPECT_TRUE(ReadBytes(real) == saved);
  struct stat info {};
  ASSERT_EQ(::lstat(real.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, kVictim);
  EXPECT_EQ(test::NamesIn(Shared()), (std::vector<std::string>{"own.lpi", "planted.lpi"}));
  EXPECT_EQ(test::NamesIn(Home()),
            (std::vector<std::string>{"big.lpi", "notes.xml", "proj", "source.lpi"}));
}

// Another user's settings file in a shared folder is neither taken as the source of the values.
TEST_F(SharedFolderAttackTest, OtherUsersSettingsFileRefused) {
  const fs::path demo = PlaceDemo("mine", kVictim, 0755, 0644);
  const fs::path settings = Shared() / "ORVA_MELOX.ini";
  WriteBytes(settings, "[ORVA_MELOX]\r\nSdkPath=/the/intruders\r\n");
  Own(settings, kIntruder);
  const auto before = Contents(Shared());
  ProcessResult run = RunVictim({"write", "--settings", settings.string(), demo.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "orva-transfer: source " + settings.string() + ": Unable to open file \"" +
                         settings.string() + "\": another user's file (uid " +
                         std::to_string(kIntruder) + ") in a folder others may write to\n");
  EXPECT_EQ(Contents(Shared()), before);

  // The victim's own file there is taken.
  Own(settings, kVictim);
  run = RunVictim({"write", "--settings", settings.string(), demo.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(Shared() / "mine" / "local.properties"),
            "sdk.dir=/the/intruders\r\nndk.dir=\r\n");
}

// ---------------------------------------------------------------------------------------------
// The program stopped, killed or made to wait at a chosen system call, through strace.

// A folder of the tree swapped for a link to the victim's real project after the walk listed it
// and while the program writes the demo before it: the program stops at its first fsync (the first
// demo's new file), the intruder swaps, the program goes on. The later demo is refused, nothing
// of the victim's changes. One job, so that the later demo waits for the first.
TEST_F(SharedFolderAttackTest, FolderSwappedForALinkAfterTheListingIsNotWritten) {
  if (!HaveStrace()) GTEST_SKIP() << "no strace (scripts/install-deps.sh installs it)";
  const fs::path first = PlaceDemo("a", kVictim, 0755, 0644);
  // The intruder's own demo, open to all, in folders open to all.
  const fs::path swapped = PlaceDemo("zz", kIntruder, 0777, 0666);
  const fs::path out = temp_.path() / "out.txt";
  const fs::path err = temp_.path() / "err.txt";
  Started tracer(
      Traced("fsync", "fsync:signal=SIGSTOP:when=1", "",
             AsVictim({"write", "--jobs=1", "--verbose", "--from", Source(), Shared().string()})),
      Home(), out, err);
  ASSERT_GT(tracer.pid(), 0);
  const pid_t traced = WaitUntilStoppedAt(tracer.pid(), SYS_fsync);
  ASSERT_GT(traced, 0) << "the program did not stop at its first fsync";

  // The intruder moves the listed folder away and puts a link to the victim's project there.
  ASSERT_EQ(test::RunAs(kIntruder,
                        [&] {
                          return ::rename((Shared() / "zz" / "app").c_str(),
                                          (Shared() / "zz" / "was-app").c_str()) == 0 &&
                                         ::symlink((Home() / "proj" / "real" / "app").c_str(),
                                                   (Shared() / "zz" / "app").c_str()) == 0
                                     ? 0
                                     : errno;
                        }),
            0);
  ASSERT_EQ(::kill(traced, SIGCONT), 0);
  EXPECT_EQ(tracer.Wait(), 1);
  EXPECT_EQ(ReadBytes(out), first.string() + ": written\n");
  EXPECT_EQ(ReadBytes(err), "orva-transfer: " + swapped.string() + ": Unable to open file \"" +
                                swapped.string() +
                                "\": moved or replaced since it was found\n"
                                "orva-transfer: 1 written, 1 failed\n");
  ExpectHomeUnchanged();
  EXPECT_FALSE(fs::exists(Shared() / "zz" / "local.properties"));
}

// Two numbered writes at once into a demo with backups up to .~3~: one stops after it has listed
// the demo's folder, the other runs meanwhile and takes .~4~ for the original. The first then
// finds .~4~ taken and moves on to .~5~: the original bytes stay in a backup.
TEST_F(SharedFolderAttackTest, NumberedBackupTakenMeanwhileMovesOnToTheNext) {
  if (!HaveStrace()) GTEST_SKIP() << "no strace (scripts/install-deps.sh installs it)";
  const fs::path demo = PlaceDemo("d", kVictim, 0755, 0644);
  const std::string original = ReadBytes(demo);
  // There already, so that both writes replace it rather than race to make it.
  WriteBytes(Shared() / "d" / "local.properties", "sdk.dir=/old\r\n");
  Own(Shared() / "d" / "local.properties", kVictim);
  for (const char* number : {"1", "2", "3"}) {
    const fs::path older = demo.string() + ".~" + number + "~";
    WriteBytes(older, std::string("older ") + number);
    Own(older, kVictim);
  }
  const fs::path out = temp_.path() / "out.txt";
  const fs::path err = temp_.path() / "err.txt";
  // Its second getdents64 comes once the first has given the folder's names.
  Started first(Traced("getdents64", "getdents64:signal=SIGSTOP:when=2", "",
                       AsVictim({"write", "--backup=numbered", "--from", Source(), demo.string()})),
                Home(), out, err);
  ASSERT_GT(first.pid(), 0);
  const pid_t traced = WaitUntilStoppedAt(first.pid(), SYS_getdents64);
  ASSERT_GT(traced, 0) << "the first write did not stop at its listing";

  ProcessResult second =
      RunVictim({"write", "--backup=numbered", "--from", Source(), demo.string()});
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(ReadBytes(demo.string() + ".~4~"), original);
  ASSERT_EQ(::kill(traced, SIGCONT), 0);
  EXPECT_EQ(first.Wait(), 0) << ReadBytes(err);
  EXPECT_EQ(ReadBytes(demo.string() + ".~4~"), original) << "an older backup was replaced";
  EXPECT_TRUE(fs::exists(demo.string() + ".~5~"));
  EXPECT_FALSE(fs::exists(demo.string() + ".~6~"));
  for (const char* number : {"1", "2", "3"}) {
    EXPECT_EQ(ReadBytes(demo.string() + ".~" + number + "~"), std::string("older ") + number);
  }
}

// A demo written by the program killed at its Nth write, for each N until it finishes: in an
// ordinary folder, and in folders that refuse the new file (read-only, append-only). After each
// kill the project file and local.properties are each their old or their new selves, and no other
// file is there. The demo is large enough to take several writes.
struct KillCase {
  const char* name;
  friend void PrintTo(const KillCase& c, std::ostream* os) { *os << c.name; }
  enum class Folder { kOrdinary, kReadOnly, kAppendOnly } folder;
  bool written;     // when the program is not killed
  int least_kills;  // the writes of a whole run: the new files' pieces, or the message alone
};

class KillAtEachWriteTest : public SharedFolderAttackTest,
                            public ::testing::WithParamInterface<KillCase> {};

// Sets or clears the append-only flag of a folder; false where the file system has none.
bool SetAppendOnly(const fs::path& folder, bool on) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_APPEND_FL : flags & ~FS_APPEND_FL;
  done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return done;
}

TEST_P(KillAtEachWriteTest, OldOrNewNeverAMixAndNothingLeftBehind) {
  if (!HaveStrace()) GTEST_SKIP() << "no strace (scripts/install-deps.sh installs it)";
  const KillCase& c = GetParam();
  const fs::path demo = PlaceDemo("big", kVictim, 0755, 0644);
  const fs::path app = demo.parent_path();
  // Several buffers' worth: a comment the saved form keeps.
  std::string bytes = ReadBytes(demo);
  bytes.insert(bytes.rfind("</CONFIG>"), "<!--" + std::string(300000, 'x') + "-->\r\n");
  WriteBytes(demo, bytes);
  const fs::path properties = Shared() / "big" / "local.properties";
  const std::string old_properties = "sdk.dir=/old\r\nndk.dir=/old\r\n";
  WriteBytes(properties, old_properties);
  Own(properties, kVictim);
  if (c.folder == KillCase::Folder::kReadOnly) {
    ASSERT_EQ(::chmod(app.c_str(), 0555), 0);
  }
  if (c.folder == KillCase::Folder::kAppendOnly && !SetAppendOnly(app, true)) {
    GTEST_SKIP() << "no append-only folder on this file system";
  }
  const std::string old_demo = ReadBytes(demo);

  // What a whole run leaves, from a copy written without being killed.
  const fs::path copy_folder = temp_.path() / "copy";
  fs::create_directories(copy_folder / "app");
  fs::copy_file(demo, copy_folder / "app" / "big.lpi");
  ASSERT_EQ(test::RunProcess(
                Program().string(),
                {"write", "--from", Source(), (copy_folder / "app" / "big.lpi").string()}, "")
                .exit_code,
            0);
  const std::string new_demo = ReadBytes(copy_folder / "app" / "big.lpi");
  const std::string new_properties = ReadBytes(copy_folder / "local.properties");
  ASSERT_NE(new_demo, old_demo);

  int kills = 0;
  int exit_code = -1;
  for (int n = 1; n <= 60 && exit_code == -1; ++n) {
    SCOPED_TRACE("killed at write " + std::to_string(n));
    const std::vector<std::string> command =
        Traced("write", "write:signal=SIGKILL:when=" + std::to_string(n), "",
               AsVictim({"write", "--from", Source(), demo.string()}));
    ProcessResult run =
        test::RunProcess(command[0], {command.begin() + 1, command.end()}, Home().string());
    // strace ends as its program did: killed, or with its exit code.
    exit_code = run.exit_code == -1 || run.exit_code >= 128 ? -1 : run.exit_code;
    if (exit_code == -1) ++kills;
    const std::string now_demo = ReadBytes(demo);
    const std::string now_properties = ReadBytes(properties);
    EXPECT_TRUE(now_demo == old_demo || now_demo == new_demo) << "a mix of old and new";
    EXPECT_TRUE(now_properties == old_properties || now_properties == new_properties);
    // The project file changes only after local.properties has.
    if (now_demo == new_demo) {
      EXPECT_EQ(now_properties, new_properties);
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(app)) {
      names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"big.lpi"});
    ExpectHomeUnchanged();
    if (HasFailure()) break;
  }
  if (c.folder == KillCase::Folder::kAppendOnly) SetAppendOnly(app, false);
  EXPECT_GE(kills, c.least_kills);
  EXPECT_EQ(exit_code, c.written ? 0 : 1);
  EXPECT_EQ(ReadBytes(demo), c.written ? new_demo : old_demo);
  EXPECT_EQ(ReadBytes(properties), c.written ? new_properties : old_properties);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, KillAtEachWriteTest,
    ::testing::Values(KillCase{"OrdinaryFolder", KillCase::Folder::kOrdinary, true, 4},
                      KillCase{"ReadOnlyFolder", KillCase::Folder::kReadOnly, false, 1},
                      KillCase{"AppendOnlyFolder", KillCase::Folder::kAppendOnly, false, 1}),
    [](const ::testing::TestParamInfo<KillCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orva
