// `orva-transfer write` seen through its system calls (strace): the order in which a new file is
// made durable, and what a run killed or stopped at its final move leaves for the next one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "deep_tree.h"
#include "other_user.h"
#include "process_runner.h"
#include "test_support.h"
#include "traced_process.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::HaveStrace;
using test::ProcessResult;
using test::ReadBytes;
using test::Started;
using test::TempDir;
using test::Traced;
using test::WaitUntilStoppedAt;
using test::WriteBytes;

ProcessResult RunCommand(const std::vector<std::string>& command, const fs::path& folder) {
  return test::RunProcess(command[0], {command.begin() + 1, command.end()}, folder.string());
}

// One system call of an strace log: its name, its first argument and what it returned.
struct Call {
  std::string name;
  std::string first;
  std::string args;
  std::string result;
};

std::vector<Call> ReadLog(const fs::path& log) {
  std::vector<Call> calls;
  std::istringstream lines(ReadBytes(log));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t space = line.find_first_not_of(' ', line.find(' '));  // after the process id
    const std::size_t open = line.find('(', space);
    const std::size_t equals = line.rfind(" = ");
    if (space == std::string::npos || open == std::string::npos || equals == std::string::npos) {
      continue;
    }
    Call call;
    call.name = line.substr(space, open - space);
    call.args = line.substr(open + 1, equals - open - 1);
    call.first = call.args.substr(0, call.args.find_first_of(",)"));
    call.result = line.substr(equals + 3, line.find(' ', equals + 3) - equals - 3);
    calls.push_back(std::move(call));
  }
  return calls;
}

// The names of `after` that `before` lacks.
std::vector<std::string> Added(const std::vector<std::string>& before,
                               const std::vector<std::string>& after) {
  std::vector<std::string> added;
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(added));
  return added;
}

class WriteStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveStrace()) GTEST_SKIP() << "no strace (scripts/install-deps.sh installs it)";
    fs::create_directories(temp_.path() / "demo" / "app");
    fs::copy_file(Fixture("source.lpi"), temp_.path() / "source.lpi");
    fs::copy_file(Fixture("demo.lpi"), Demo());
    WriteBytes(temp_.path() / "demo" / "local.properties", "sdk.dir=/old\r\n");
  }

  fs::path Demo() const { return temp_.path() / "demo" / "app" / "demo.lpi"; }
  std::vector<std::string> Write() const {
    return {ORVA_TRANSFER_EXE, "write", "--from", (temp_.path() / "source.lpi").string(),
            Demo().string()};
  }

  TempDir temp_;
};

// Every new file gets its owner, its attributes and its mode before the one fsync that makes it
// durable, so a crash after the move cannot leave it with its content but not its permissions
// (POSIX promises only what fsync covered); the project file, finished before local.properties is
// written, is not synced a second time when it is moved into place.
TEST_F(WriteStepsTest, MetadataBeforeTheOneFsyncOfEachNewFile) {
  ASSERT_EQ(::chmod(Demo().c_str(), 0640), 0);
  // Where the file system keeps user attributes, the demo has one to carry over.
  const bool attributes = ::setxattr(Demo().c_str(), "user.note", "kept", 4, 0) == 0;
  const fs::path log = temp_.path() / "trace.log";
  const ProcessResult run =
      RunCommand(Traced("openat,fchown,fchmod,fsetxattr,fsync,close", "", log.string(), Write()),
                 temp_.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;

  // The calls on each new file, from its creation to its close.
  std::map<std::string, std::vector<std::string>> open_files;
  std::vector<std::vector<std::string>> new_files;
  for (const Call& call : ReadLog(log)) {
    if (call.name == "openat" && (call.args.find("O_TMPFILE") != std::string::npos ||
                                  call.args.find(".tmp\"") != std::string::npos)) {
      open_files[call.result] = {};
    } else if (call.name == "close") {
      if (auto found = open_files.find(call.first); found != open_files.end()) {
        new_files.push_back(found->second);
        open_files.erase(found);
      }
    } else if (auto found = open_files.find(call.first); found != open_files.end()) {
      found->second.push_back(call.name);
    }
  }
  ASSERT_EQ(new_files.size(), 2u) << "local.properties and the project file";
  for (const std::vector<std::string>& calls : new_files) {
    std::string seen;
    for (const std::string& name : calls) seen += name + " ";
    SCOPED_TRACE(seen);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "fsync");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "fsync"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "fchmod"), 1);
  }
  if (attributes) {
    // The project file's attribute, set before its fsync (checked above), reached the new file.
    EXPECT_EQ(std::count(new_files[1].begin(), new_files[1].end(), "fsetxattr"), 1);
    char value[8] = {};
    EXPECT_EQ(::getxattr(Demo().c_str(), "user.note", value, sizeof value), 4);
    EXPECT_EQ(std::string(value), "kept");
  }
  struct stat info;
  ASSERT_EQ(::stat(Demo().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A run killed at its final move, the project file's (local.properties is moved first), leaves
// its complete new file under a temporary name; the next write of that file removes it. What
// stands under the other names a new file takes first stays, as long as it is not such a
// leftover: a link, a file with another name too, a folder, a pipe, another user's file; and so
// do names that only look like them.
TEST_F(WriteStepsTest, LeftoverOfARunKilledAtItsFinalMoveIsRemovedByTheNextWrite) {
  const fs::path app = Demo().parent_path();
  WriteBytes(app / "target.txt", "a link's target");
  fs::create_symlink("target.txt", app / ".demo.lpi.00000001.tmp");
  WriteBytes(app / ".demo.lpi.00000002.tmp", "a file with two names");
  fs::create_hard_link(app / ".demo.lpi.00000002.tmp", app / "second-name");
  fs::create_directory(app / ".demo.lpi.00000003.tmp");
  ASSERT_EQ(::mkfifo((app / ".demo.lpi.00000005.tmp").c_str(), 0600), 0);
  for (const char* name :
       {".demo.lpi.0000000.tmp", ".demo.lpi.0000000G.tmp", ".demo.lpi.00000005.tmpx",
        ".other.lpi.00000005.tmp", "demo.lpi.00000005.tmp", ".demo.lpi.0000000a.tmp"}) {
    WriteBytes(app / name, "not a leftover");
  }
  if (test::RunningAsRoot()) {
    WriteBytes(app / ".demo.lpi.00000004.tmp", "another user's");
    ASSERT_EQ(::lchown((app / ".demo.lpi.00000004.tmp").c_str(), test::kIntruder, test::kIntruder),
              0);
  }
  const auto before = test::NamesIn(app);
  const std::string old_demo = ReadBytes(Demo());

  const ProcessResult killed =
      RunCommand(Traced("renameat", "renameat:signal=SIGKILL:when=2", "", Write()), temp_.path());
  EXPECT_NE(killed.exit_code, 0);
  EXPECT_EQ(ReadBytes(Demo()), old_demo);
  const std::vector<std::string> left = Added(before, test::NamesIn(app));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].starts_with(".demo.lpi.") && left[0].ends_with(".tmp")) << left[0];
  const std::string new_demo = ReadBytes(app / left[0]);
  // The dry run writes nothing, and removes nothing either.
  EXPECT_EQ(RunCommand({ORVA_TRANSFER_EXE, "write", "--dry-run", "--from",
                        (temp_.path() / "source.lpi").string(), Demo().string()},
                       temp_.path())
                .exit_code,
            0);
  EXPECT_EQ(Added(before, test::NamesIn(app)), left);

  const ProcessResult again = RunCommand(Write(), temp_.path());
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(test::NamesIn(app), before);
  EXPECT_EQ(ReadBytes(Demo()), new_demo);
  EXPECT_EQ(ReadBytes(app / "target.txt"), "a link's target");
  EXPECT_EQ(ReadBytes(app / "second-name"), "a file with two names");

  // Likewise local.properties', killed at the first move, in the folder above.
  const fs::path above = app.parent_path();
  fs::copy_file(Fixture("demo.lpi"), Demo(), fs::copy_options::overwrite_existing);
  WriteBytes(above / "local.properties", "sdk.dir=/old\r\n");
  const auto above_before = test::NamesIn(above);
  RunCommand(Traced("renameat", "renameat:signal=SIGKILL:when=1", "", Write()), temp_.path());
  const std::vector<std::string> left_above = Added(above_before, test::NamesIn(above));
  ASSERT_EQ(left_above.size(), 1u);
  EXPECT_TRUE(left_above[0].starts_with(".local.properties.")) << left_above[0];
  EXPECT_EQ(RunCommand(Write(), temp_.path()).exit_code, 0);
  EXPECT_EQ(test::NamesIn(above), above_before);
}

// True where new files can be made without a name in `folder` (O_TMPFILE).
bool TakesUnnamedFiles(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Two runs at once: the new file of one stopped before its final move (once the project file's
// new file has its temporary name: given just before the move where new files start unnamed,
// local.properties' being the first, and when it is made elsewhere, there once it is complete)
// is no leftover to the other, which writes the demo too; the first then moves its file into
// place.
TEST_F(WriteStepsTest, NewFileOfARunStoppedAtItsFinalMoveIsLeftToIt) {
  const fs::path app = Demo().parent_path();
  const bool unnamed = TakesUnnamedFiles(app);
  Started first(
      Traced(unnamed ? "linkat" : "fsync",
             unnamed ? "linkat:signal=SIGSTOP:when=2" : "fsync:signal=SIGSTOP:when=1", "", Write()),
      temp_.path());
  ASSERT_GT(first.pid(), 0);
  const pid_t traced = WaitUntilStoppedAt(first.pid(), unnamed ? SYS_linkat : SYS_fsync);
  ASSERT_GT(traced, 0) << "the first run did not stop at its final move";
  const std::vector<std::string> staged = Added({"demo.lpi"}, test::NamesIn(app));
  ASSERT_EQ(staged.size(), 1u);

  const ProcessResult second = RunCommand(Write(), temp_.path());
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_TRUE(fs::exists(app / staged[0]));
  const std::string written = ReadBytes(Demo());

  ASSERT_EQ(::kill(traced, SIGCONT), 0);
  EXPECT_EQ(first.Wait(), 0);
  EXPECT_EQ(test::NamesIn(app), std::vector<std::string>{"demo.lpi"});
  EXPECT_EQ(ReadBytes(Demo()), written);
}

// Two runs making the same new local.properties at once: the first stopped just before it names
// its new file (once that file is complete: the second fsync, the project file's being the
// first), the second run writes the demo, and the first, resumed, finds the name taken. The file
// the second run made is left as it is, under the same inode, and the first says why in words of
// its own rather than "Access denied"; it leaves nothing behind.
TEST_F(WriteStepsTest, LocalPropertiesMadeMeanwhileByAnotherRunIsLeftAsItIs) {
  const fs::path properties = temp_.path() / "demo" / "local.properties";
  fs::remove(properties);
  const fs::path err = temp_.path() / "first.err";
  Started first(Traced("fsync", "fsync:signal=SIGSTOP:when=2", "", Write()), temp_.path(),
                "/dev/null", err);
  ASSERT_GT(first.pid(), 0);
  const pid_t traced = WaitUntilStoppedAt(first.pid(), SYS_fsync);
  ASSERT_GT(traced, 0) << "the first run did not stop as it named local.properties";
  ASSERT_FALSE(fs::exists(properties));

  const ProcessResult second = RunCommand(Write(), temp_.path());
  ASSERT_EQ(second.exit_code, 0) << second.err;
  const std::string made = ReadBytes(properties);
  struct stat made_info;
  ASSERT_EQ(::stat(properties.c_str(), &made_info), 0);
  const std::string demo = ReadBytes(Demo());

  ASSERT_EQ(::kill(traced, SIGCONT), 0);
  EXPECT_EQ(first.Wait(), 1);
  EXPECT_EQ(ReadBytes(err), "orva-transfer: " + Demo().string() + ": Unable to create file \"" +
                                properties.string() +
                                "\": created by another program meanwhile, left as that "
                                "program wrote it\n");
  struct stat info;
  ASSERT_EQ(::stat(properties.c_str(), &info), 0);
  EXPECT_EQ(info.st_ino, made_info.st_ino);
  EXPECT_EQ(info.st_mtim.tv_nsec, made_info.st_mtim.tv_nsec);
  EXPECT_EQ(ReadBytes(properties), made);
  EXPECT_EQ(ReadBytes(Demo()), demo);
  EXPECT_EQ(test::NamesIn(properties.parent_path()),
            (std::vector<std::string>{"app", "local.properties"}));
  EXPECT_EQ(test::NamesIn(Demo().parent_path()), std::vector<std::string>{"demo.lpi"});
}

// A walk deeper than the folders it holds open, changed under it while it lists the bottom of a
// deep chain (stopped there): the folders it let go on the way down are opened again on its way
// back and must be the very folders it listed. Moving the chain out of its folder leaves that
// folder reachable by the walk's steps: its other demo is written, the moved one is refused.
// Moving the folder away and putting another in its place keeps the walk in the folder it listed:
// nothing of the new folder is written, and the listed demos, no longer where they were found, are
// refused.
struct WalkChangeCase {
  const char* name;
  friend void PrintTo(const WalkChangeCase& c, std::ostream* os) { *os << c.name; }
  bool replace_folder;  // else: move the chain out of it
  const char* out;
  const char* err;
};

class WalkChangedUnderItTest : public WriteStepsTest,
                               public ::testing::WithParamInterface<WalkChangeCase> {};

TEST_P(WalkChangedUnderItTest, FoldersLetGoAreTheOnesListed) {
  const WalkChangeCase& c = GetParam();
  const test::FlattenedAtEnd flattened(temp_.path());
  const fs::path tree = temp_.path() / "tree";
  std::vector<std::string> chain = {"tree", "x", "a"};
  for (int level = 0; level < 20; ++level) chain.push_back("d");
  chain.push_back("app");
  const std::string demo = ReadBytes(Fixture("demo.lpi"));
  ASSERT_TRUE(test::WriteInChain(temp_.path(), chain, "bottom.lpi", demo));
  ASSERT_TRUE(test::WriteInChain(temp_.path(), {"tree", "x", "b", "app"}, "last.lpi", demo));
  // Each folder is listed by two reads of its entries; the last folder of the chain is the 24th.
  const fs::path out = temp_.path() / "out.txt";
  const fs::path err = temp_.path() / "err.txt";
  Started walk(Traced("getdents64", "getdents64:signal=SIGSTOP:when=47", "",
                      {ORVA_TRANSFER_EXE, "write", "--verbose", "--from",
                       (temp_.path() / "source.lpi").string(), "tree"}),
               temp_.path(), out, err);
  ASSERT_GT(walk.pid(), 0);
  const pid_t traced = WaitUntilStoppedAt(walk.pid(), SYS_getdents64);
  ASSERT_GT(traced, 0) << "the walk did not stop at the bottom of the chain";
  if (c.replace_folder) {
    fs::rename(tree / "x", tree / "old-x");
    ASSERT_TRUE(test::WriteInChain(temp_.path(), {"tree", "x", "b", "app"}, "new.lpi", demo));
  } else {
    fs::rename(tree / "x" / "a", tree / "moved-a");
  }
  ASSERT_EQ(::kill(traced, SIGCONT), 0);
  EXPECT_EQ(walk.Wait(), 1);
  const std::string deep = "tree/x/a/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/d/app/bottom.lpi";
  auto named = [&](std::string text) {
    for (std::size_t at; (at = text.find("@")) != std::string::npos;) text.replace(at, 1, deep);
    for (std::size_t at; (at = text.find("FULL/")) != std::string::npos;) {
      text.replace(at, 5, temp_.path().string() + "/");
    }
    return text;
  };
  EXPECT_EQ(ReadBytes(out), named(c.out));
  EXPECT_EQ(ReadBytes(err), named(c.err));
  // Nothing lands in the folder put in the listed one's place.
  EXPECT_FALSE(fs::exists(tree / "x" / "b" / "local.properties") && c.replace_folder);
  EXPECT_FALSE(fs::exists(tree / "moved-a" / "local.properties"));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, WalkChangedUnderItTest,
    ::testing::Values(
        WalkChangeCase{"ChainMovedOutOfItsFolder", false, "tree/x/b/app/last.lpi: written\n",
                       "orva-transfer: @: Unable to open file \"FULL/@\": moved or replaced "
                       "since it was found\norva-transfer: 1 written, 1 failed\n"},
        WalkChangeCase{
            "FolderReplacedByAnother", true, "",
            "orva-transfer: @: Unable to open file \"FULL/@\": moved or replaced since it "
            "was found\norva-transfer: tree/x/b/app/last.lpi: Unable to open file "
            "\"FULL/tree/x/b/app/last.lpi\": moved or replaced since it was found\n"
            "orva-transfer: 0 written, 2 failed\n"}),
    [](const ::testing::TestParamInfo<WalkChangeCase>& info) {
      return std::string(info.param.name);
    });

// Killed at each step after the new files' content is written (each fsync, each naming of a new
// file, each move), a write leaves every file its old or its new self, and the next write leaves
// nothing beside them: in a folder of an ordinary name and of one with a line break and a byte
// that is no UTF-8.
struct KillStep {
  const char* name;
  friend void PrintTo(const KillStep& c, std::ostream* os) { *os << c.name; }
  const char* call;
  int when;
};

class KilledAtEachStepTest : public WriteStepsTest,
                             public ::testing::WithParamInterface<KillStep> {};

TEST_P(KilledAtEachStepTest, NextWriteLeavesOnlyTheFiles) {
  const KillStep& step = GetParam();
  for (const std::string folder : {"plain", "odd\nname\xff"}) {
    SCOPED_TRACE(folder);
    const fs::path app = temp_.path() / folder / "app";
    fs::create_directories(app);
    const fs::path demo = app / (folder + ".lpi");
    fs::copy_file(Fixture("demo.lpi"), demo);
    const fs::path properties = temp_.path() / folder / "local.properties";
    WriteBytes(properties, "sdk.dir=/old\r\n");
    const std::string old_demo = ReadBytes(demo);
    const std::string old_properties = ReadBytes(properties);
    const std::vector<std::string> write = {ORVA_TRANSFER_EXE, "write", "--from",
                                            (temp_.path() / "source.lpi").string(), demo.string()};
    RunCommand(Traced(step.call,
                      std::string(step.call) + ":signal=SIGKILL:when=" + std::to_string(step.when),
                      "", write),
               temp_.path());
    const std::string killed_demo = ReadBytes(demo);
    const std::string killed_properties = ReadBytes(properties);

    const ProcessResult again = RunCommand(write, temp_.path());
    EXPECT_EQ(again.exit_code, 0) << again.err;
    const std::string new_demo = ReadBytes(demo);
    const std::string new_properties = ReadBytes(properties);
    EXPECT_TRUE(killed_demo == old_demo || killed_demo == new_demo) << "a mix of old and new";
    EXPECT_TRUE(killed_properties == old_properties || killed_properties == new_properties);
    EXPECT_EQ(test::NamesIn(app), std::vector<std::string>{folder + ".lpi"});
    EXPECT_EQ(test::NamesIn(app.parent_path()),
              (std::vector<std::string>{"app", "local.properties"}));
  }
}

// In a write over a demo and an existing local.properties: the project file's fsync, then
// local.properties' fsync, naming, move and its folder's fsync, then the project file's naming,
// move and its folder's fsync.
INSTANTIATE_TEST_SUITE_P(
    Steps, KilledAtEachStepTest,
    ::testing::Values(KillStep{"FirstFsync", "fsync", 1}, KillStep{"SecondFsync", "fsync", 2},
                      KillStep{"ThirdFsync", "fsync", 3}, KillStep{"FourthFsync", "fsync", 4},
                      KillStep{"FirstNaming", "linkat", 1}, KillStep{"SecondNaming", "linkat", 2},
                      KillStep{"FirstMove", "renameat", 1}, KillStep{"SecondMove", "renameat", 2}),
    [](const ::testing::TestParamInfo<KillStep>& info) { return std::string(info.param.name); });

// Another user swaps a file of theirs in under the name of the victim's leftover while the
// victim's write is removing it (stopped once it has checked and locked the leftover). In a
// folder the team shares (group-writable, not sticky), where the other user may do that, the
// victim's write removes nothing of theirs; in a sticky shared folder the swap is refused and the
// leftover goes.
struct SwapCase {
  const char* name;
  friend void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }
  mode_t folder_mode;
  bool swapped;  // the other user's move over the leftover succeeds
};

class LeftoverSwappedTest : public WriteStepsTest,
                            public ::testing::WithParamInterface<SwapCase> {};

TEST_P(LeftoverSwappedTest, OtherUsersFileSwappedInIsNotRemoved) {
  if (!test::RunningAsRoot()) GTEST_SKIP() << "switching users needs root";
  const SwapCase& c = GetParam();
  ASSERT_EQ(::chmod(temp_.path().c_str(), 0755), 0);
  // A copy of the program any user may run (the build folder may be private).
  fs::create_directories(temp_.path() / "program");
  const fs::path program = temp_.path() / "program" / "orva-transfer";
  fs::copy_file(ORVA_TRANSFER_EXE, program);
  const fs::path team = temp_.path() / "team";
  const fs::path app = team / "d" / "app";
  fs::create_directories(app);
  fs::copy_file(Fixture("demo.lpi"), app / "demo.lpi");
  WriteBytes(team / "d" / "local.properties", "sdk.dir=/old\r\n");
  const fs::path leftover = app / ".demo.lpi.00000000.tmp";
  WriteBytes(leftover, "the victim's leftover");
  WriteBytes(app / "theirs", "the other user's");
  for (const fs::path& path :
       {team / "d", app, app / "demo.lpi", team / "d" / "local.properties", leftover}) {
    ASSERT_EQ(::chown(path.c_str(), test::kVictim, test::kSharedGroup), 0);
  }
  ASSERT_EQ(::chown((app / "theirs").c_str(), test::kIntruder, test::kSharedGroup), 0);
  ASSERT_EQ(::chown(team.c_str(), 0, test::kSharedGroup), 0);
  for (const fs::path& folder : {team, team / "d", app}) {
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
  }
  const std::vector<std::string> victim = {"/usr/bin/setpriv",
                                           "--reuid=" + std::to_string(test::kVictim),
                                           "--regid=" + std::to_string(test::kVictim),
                                           "--groups=" + std::to_string(test::kSharedGroup),
                                           program.string(),
                                           "write",
                                           "--from",
                                           (temp_.path() / "source.lpi").string(),
                                           (app / "demo.lpi").string()};
  Started run(Traced("flock", "flock:signal=SIGSTOP:when=1", "", victim), temp_.path());
  ASSERT_GT(run.pid(), 0);
  const pid_t traced = WaitUntilStoppedAt(run.pid(), SYS_flock);
  ASSERT_GT(traced, 0) << "the write did not stop at its check of the leftover";
  const int moved = test::RunAs(
      test::kIntruder,
      [&] { return ::rename((app / "theirs").c_str(), leftover.c_str()) == 0 ? 0 : errno; },
      {test::kSharedGroup});
  ASSERT_EQ(::kill(traced, SIGCONT), 0);
  EXPECT_EQ(run.Wait(), 0);
  if (c.swapped) {
    EXPECT_EQ(moved, 0);
    EXPECT_EQ(ReadBytes(leftover), "the other user's");
    EXPECT_EQ(test::NamesIn(app), (std::vector<std::string>{".demo.lpi.00000000.tmp", "demo.lpi"}));
  } else {
    EXPECT_EQ(moved, EPERM);
    EXPECT_EQ(ReadBytes(app / "theirs"), "the other user's");
    EXPECT_EQ(test::NamesIn(app), (std::vector<std::string>{"demo.lpi", "theirs"}));
  }
  EXPECT_EQ(ReadBytes(team / "d" / "local.properties").find("/old"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Folders, LeftoverSwappedTest,
                         ::testing::Values(SwapCase{"TeamFolder", 02775, true},
                                           SwapCase{"StickySharedFolder", 01777, false}),
                         [](const ::testing::TestParamInfo<SwapCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace orva
