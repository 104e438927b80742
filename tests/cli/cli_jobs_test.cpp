// `orva-transfer write` on several threads (-j, --jobs), run as a real process: a batch written
// with many jobs says and leaves exactly what it does with one, and a kill at any moment of a
// batch on several threads leaves each file old or new and each backup whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "process_runner.h"
#include "test_support.h"
#ifndef _WIN32
#include "traced_process.h"
#endif

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::ProcessResult;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

const char kOldProperties[] = "# kept\r\nsdk.dir=/old/sdk\r\nndk.dir=/old/ndk\r\n";

// Everything below a folder: each name with its kind and bytes (a link's target), and for a file
// the number of its names, so that a hard link kept or broken shows.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    const std::u8string relative = fs::relative(item.path(), root).generic_u8string();
    const std::string name(relative.begin(), relative.end());
    if (item.is_symlink()) {
      tree[name] = "link " + test::Utf8Name(fs::read_symlink(item.path()));
    } else if (item.is_directory()) {
      tree[name] = "folder";
    } else {
      tree[name] =
          "file " + std::to_string(fs::hard_link_count(item.path())) + " " + ReadBytes(item.path());
    }
  }
  return tree;
}

class CliJobsTest : public ::testing::Test {
 protected:
  fs::path Root() const { return temp_.path() / "demos"; }

  void Place(const std::string& fixture, const std::string& relative) {
    const fs::path file = Root() / test::Utf8Path(relative);
    fs::create_directories(file.parent_path());
    fs::copy_file(Fixture(fixture), file, fs::copy_options::overwrite_existing);
  }

  // A batch as a user keeps many demos: most in folders of their own (some with a
  // local.properties, some without, one with an older numbered backup), three sharing one
  // local.properties, a pair of hard links, a link to another demo, and some that fail: a file
  // that is no project, a local.properties that is a folder, a name that is no file. Returns the
  // targets: the whole folder, and demos named on their own, one of them twice.
  std::vector<std::string> PlaceBatch() {
    fs::remove_all(Root());
    for (int i = 0; i < 24; ++i) {
      const std::string demo = "d" + std::to_string(10 + i);
      Place("demo.lpi", demo + "/app/" + demo + ".lpi");
      if (i % 3 != 0) WriteBytes(Root() / demo / "local.properties", kOldProperties);
    }
    WriteBytes(Root() / "d11" / "app" / "d11.lpi.~1~", "older");
    for (const char* name : {"a", "b", "c"}) {
      Place("demo.lpi", std::string("shared/app/") + name + ".lpi");
    }
    WriteBytes(Root() / "shared" / "local.properties", kOldProperties);
    Place("demo.lpi", "hard/app/x.lpi");
    std::error_code linked;
    fs::create_hard_link(Root() / "hard" / "app" / "x.lpi", Root() / "hard" / "app" / "y.lpi",
                         linked);
    if (linked) ADD_FAILURE() << "no hard link: " << linked.message();
#ifndef _WIN32
    fs::create_directories(Root() / "links" / "app");
    fs::create_symlink("../../d12/app/d12.lpi", Root() / "links" / "app" / "alias.lpi");
#endif
    Place("not_xml.lpi", "broken/app/broken.lpi");
    WriteBytes(Root() / "broken" / "local.properties", kOldProperties);
    Place("demo.lpi", "folder-properties/app/f.lpi");
    fs::create_directories(Root() / "folder-properties" / "local.properties");
    const auto name = [&](const std::string& relative) {
      return test::Utf8Name((Root() / test::Utf8Path(relative)).make_preferred());
    };
    return {name("d15/app/d15.lpi"),   name(""),
            name("missing/app/m.lpi"), name("d15/app/d15.lpi"),
            name("shared/app/b.lpi"),  name("hard/app/y.lpi"),
            name("d20/app/d20.lpi")};
  }

  ProcessResult Write(const std::vector<std::string>& options,
                      const std::vector<std::string>& targets) {
    std::vector<std::string> args = {"write", "--from", Fixture("source.lpi").string()};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), targets.begin(), targets.end());
    return test::RunProcess(ORVA_TRANSFER_EXE, args, test::Utf8Name(temp_.path()));
  }

  TempDir temp_;
};

struct JobsCase {
  const char* name;
  friend void PrintTo(const JobsCase& c, std::ostream* os) { *os << c.name; }
  std::vector<std::string> options;
};

class CliJobsSameTest : public CliJobsTest, public ::testing::WithParamInterface<JobsCase> {};

// The same batch in the same place, written with one job and then with eight (and with the
// processors' number): the same output and errors byte for byte, the same exit status, the same
// tree; the backups hold the bytes from before the run.
TEST_P(CliJobsSameTest, ManyJobsSayAndLeaveWhatOneDoes) {
  const std::vector<std::string> targets = PlaceBatch();
  const std::map<std::string, std::string> before = Tree(Root());
  std::vector<std::string> one = GetParam().options;
  one.push_back("--jobs=1");
  const ProcessResult alone = Write(one, targets);
  EXPECT_EQ(alone.exit_code, 1);
  EXPECT_NE(alone.err, "");
  const std::map<std::string, std::string> after = Tree(Root());
  ASSERT_NE(after, before);

  for (const std::vector<std::string>& jobs :
       std::vector<std::vector<std::string>>{{"--jobs=8"}, {"-j", "3"}, {}}) {
    SCOPED_TRACE(jobs.empty() ? "the default" : jobs.back());
    PlaceBatch();
    ASSERT_EQ(Tree(Root()), before);
    std::vector<std::string> many = GetParam().options;
    many.insert(many.end(), jobs.begin(), jobs.end());
    const ProcessResult run = Write(many, targets);
    EXPECT_EQ(run.exit_code, alone.exit_code);
    EXPECT_EQ(run.out, alone.out);
    EXPECT_EQ(run.err, alone.err);
    EXPECT_EQ(Tree(Root()), after);
  }

  // Each backup holds the bytes its file had before the run: a new name that begins with the
  // name of a file that was there.
  for (const auto& [name, entry] : after) {
    if (before.count(name) != 0 || name.ends_with(".lpi") || name.ends_with("local.properties")) {
      continue;
    }
    SCOPED_TRACE(name);
    std::string kept;
    for (const auto& [old_name, old_entry] : before) {
      if (old_entry.starts_with("file ") && name.starts_with(old_name) &&
          old_name.size() > kept.size()) {
        kept = old_name;
      }
    }
    ASSERT_NE(kept, "") << "a new file that keeps none";
    // A backup is a file of its own, whatever number of names its file had.
    const std::string& old_entry = before.at(kept);
    EXPECT_EQ(entry, "file 1 " + old_entry.substr(old_entry.find(' ', 5) + 1));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, CliJobsSameTest,
    ::testing::Values(JobsCase{"Plain", {}}, JobsCase{"Verbose", {"--verbose"}},
                      JobsCase{"SimpleBackups", {"--verbose", "-b"}},
                      JobsCase{"NumberedBackups", {"--backup=numbered"}},
                      JobsCase{"ExistingBackups",
                               {"--verbose", "--backup=existing", "-S", ".bak~"}}),
    [](const ::testing::TestParamInfo<JobsCase>& info) { return std::string(info.param.name); });

// Every spelling of the option runs the write.
TEST_F(CliJobsTest, EverySpellingIsTaken) {
  const std::vector<std::vector<std::string>> spellings = {
      {"-j", "2"}, {"-j2"}, {"--jobs", "2"}, {"--jobs=2"}, {"--jo=2"}};
  for (const std::vector<std::string>& spelling : spellings) {
    SCOPED_TRACE(spelling.front());
    fs::remove_all(Root());
    Place("demo.lpi", "one/app/one.lpi");
    Place("demo.lpi", "two/app/two.lpi");
    std::vector<std::string> options = spelling;
    options.push_back("--verbose");
    const ProcessResult run = Write(options, {test::Utf8Name(Root())});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string one = test::Utf8Name((Root() / "one" / "app" / "one.lpi").make_preferred());
    const std::string two = test::Utf8Name((Root() / "two" / "app" / "two.lpi").make_preferred());
    EXPECT_EQ(run.out, one + ": written\n" + two + ": written\n");
    EXPECT_EQ(ReadBytes(Root() / "one" / "local.properties"),
              ReadBytes(Root() / "two" / "local.properties"));
  }
}

#ifndef _WIN32
// A batch on four threads killed at the Nth call of each kind that writes, for each N until it
// ends by itself: whatever the other threads were doing then, each project file and each
// local.properties is its old or its new self, a demo's project file is new only once its
// local.properties is, every backup there is a whole copy of the old file and, once either file
// of a demo is new, both its backups are there. A file no thread had time to move into place is
// a hidden new file beside its target.
TEST_F(CliJobsTest, KillOnManyThreadsLeavesOldOrNewFilesAndWholeBackups) {
  const char* strace = "/usr/bin/strace";
  if (!fs::exists(strace)) GTEST_SKIP() << "no strace";
  const std::vector<std::string> demos = {"d1", "d2", "d3", "d4", "d5", "d6"};
  auto reset = [&] {
    fs::remove_all(Root());
    for (const std::string& demo : demos) {
      Place("demo.lpi", demo + "/app/" + demo + ".lpi");
      WriteBytes(Root() / demo / "local.properties", kOldProperties);
    }
  };
  reset();
  const std::string old_demo = ReadBytes(Root() / "d1" / "app" / "d1.lpi");
  const std::vector<std::string> options = {"-b", "--jobs=4"};
  ASSERT_EQ(Write(options, {test::Utf8Name(Root())}).exit_code, 0);
  const std::string new_demo = ReadBytes(Root() / "d1" / "app" / "d1.lpi");
  const std::string new_properties = ReadBytes(Root() / "d1" / "local.properties");
  ASSERT_NE(new_demo, old_demo);

  int kills = 0;
  for (const std::string call : {"write", "fsync", "linkat", "rename,renameat,renameat2"}) {
    for (int step = 1;; ++step) {
      SCOPED_TRACE(call + " " + std::to_string(step));
      ASSERT_LT(step, 200);
      reset();
      std::vector<std::string> write = {ORVA_TRANSFER_EXE, "write", "--from",
                                        Fixture("source.lpi").string()};
      write.insert(write.end(), options.begin(), options.end());
      write.push_back(test::Utf8Name(Root()));
      const std::vector<std::string> command =
          test::Traced(call, call + ":signal=SIGKILL:when=" + std::to_string(step), "", write);
      const ProcessResult run = test::RunProcess(command[0], {command.begin() + 1, command.end()},
                                                 test::Utf8Name(temp_.path()));
      for (const std::string& demo : demos) {
        SCOPED_TRACE(demo);
        const fs::path project = Root() / demo / "app" / (demo + ".lpi");
        const fs::path properties = Root() / demo / "local.properties";
        const std::string now_demo = ReadBytes(project);
        const std::string now_properties = ReadBytes(properties);
        EXPECT_TRUE(now_demo == old_demo || now_demo == new_demo) << "a mix of old and new";
        EXPECT_TRUE(now_properties == kOldProperties || now_properties == new_properties);
        if (now_demo == new_demo) {
          EXPECT_EQ(now_properties, new_properties);
        }
        if (now_demo == new_demo || now_properties == new_properties) {
          EXPECT_EQ(ReadBytes(project.string() + "~"), old_demo);
          EXPECT_EQ(ReadBytes(properties.string() + "~"), kOldProperties);
        }
        for (const auto& item : fs::recursive_directory_iterator(Root() / demo)) {
          const std::string name = item.path().filename().string();
          if (item.is_directory() || name == demo + ".lpi" || name == "local.properties") continue;
          SCOPED_TRACE(name);
          if (name == demo + ".lpi~") {
            EXPECT_EQ(ReadBytes(item.path()), old_demo);
          } else if (name == "local.properties~") {
            EXPECT_EQ(ReadBytes(item.path()), kOldProperties);
          } else {
            EXPECT_TRUE(name.starts_with(".") && name.ends_with(".tmp")) << "left behind";
            const std::string bytes = ReadBytes(item.path());
            EXPECT_TRUE(bytes == new_demo || bytes == new_properties) << "a part of a file";
          }
        }
      }
      if (HasFailure()) return;
      if (run.exit_code == 0) break;
      // strace ends by the signal that ended the program.
      EXPECT_EQ(run.exit_code, -1) << run.err;
      ++kills;
    }
  }
  EXPECT_GT(kills, 8);
}
#endif

}  // namespace
}  // namespace orva
