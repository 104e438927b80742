// The write check on real files: it gives the error the replacing write then gives, and creates
// or changes nothing while it looks.
#include "platform/write_probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/error_code.h"
#include "platform/staged_file.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "other_user.h"
#endif

namespace orva::platform {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteBytes;

// Every name below `root` with its modification time; a file created and removed again would
// still change its folder's time.
std::map<std::string, fs::file_time_type> Times(const fs::path& root) {
  std::map<std::string, fs::file_time_type> times{{"", fs::last_write_time(root)}};
  for (const fs::directory_entry& item : fs::recursive_directory_iterator(root)) {
    times[test::Utf8Name(item.path())] =
        item.is_symlink() ? fs::file_time_type() : item.last_write_time();
  }
  return times;
}

struct ProbeCase {
  const char* name;
  friend void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.name; }
  // Sets up `dir` and gives the name to check.
  std::string (*prepare)(const TempDir& dir);
  bool fails;  // as the write does, whoever runs it
};

class ProbeReplaceFileTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeReplaceFileTest, SameErrorAsTheWriteAndNothingTouched) {
  TempDir dir;
  WriteBytes(dir.File("file.lpi"), "old");
  fs::create_directory(dir.path() / "folder");
  const std::string name = GetParam().prepare(dir);
  const auto before = Times(dir.path());

  const ErrorCode probed = ProbeReplaceFile(name);
  EXPECT_EQ(Times(dir.path()), before);
  EXPECT_EQ(probed != 0, GetParam().fails) << ErrorText(probed);
  EXPECT_EQ(ReplaceFileWhole(name, "new"), probed) << ErrorText(probed);
}

std::vector<ProbeCase> Cases() {
  std::vector<ProbeCase> cases = {
      {"NewFile", [](const TempDir& dir) { return dir.File("folder/new.lpi"); }, false},
      {"ExistingFile", [](const TempDir& dir) { return dir.File("file.lpi"); }, false},
      {"MissingFolder", [](const TempDir& dir) { return dir.File("missing/new.lpi"); }, true},
      {"FileWhereAFolderShouldBe", [](const TempDir& dir) { return dir.File("file.lpi/new.lpi"); },
       true},
      {"FolderInTheFilesPlace", [](const TempDir& dir) { return dir.File("folder"); }, true},
      {"ReadOnlyFile",
       [](const TempDir& dir) {
         fs::permissions(dir.path() / "file.lpi", fs::perms::owner_read);
         return dir.File("file.lpi");
       },
       true},
      {"EmptyName", [](const TempDir&) { return std::string(); }, true},
  };
#ifndef _WIN32
  cases.push_back({"LinkToAFile",
                   [](const TempDir& dir) {
                     fs::create_symlink("file.lpi", dir.path() / "link.lpi");
                     return dir.File("link.lpi");
                   },
                   false});
  cases.push_back({"LinkIntoAMissingFolder",
                   [](const TempDir& dir) {
                     fs::create_symlink("missing/target.lpi", dir.path() / "link.lpi");
                     return dir.File("link.lpi");
                   },
                   true});
  cases.push_back({"Device", [](const TempDir&) { return std::string("/dev/null"); }, true});
  // Root may write there all the same; the check must then agree with the write too.
  cases.push_back({"FolderWithoutWritePermission",
                   [](const TempDir& dir) {
                     fs::permissions(dir.path() / "folder",
                                     fs::perms::owner_read | fs::perms::owner_exec);
                     return dir.File("folder/new.lpi");
                   },
                   !test::PermissionsIgnored()});
#endif
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbeReplaceFileTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<ProbeCase>& info) {
                           return std::string(info.param.name);
                         });

#ifndef _WIN32
// As an ordinary user, where the rules for other users' files and links apply: the check agrees
// with the write on a folder that takes no new file, also beside a file the user may write, and
// on another user's link in a sticky shared folder: all refused.
TEST(ProbeReplaceFileAsUserTest, SameAnswerAsTheWrite) {
  if (!test::RunningAsRoot()) GTEST_SKIP() << "switching users needs root";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  const fs::path own = dir.path() / "own";
  fs::create_directory(own);
  WriteBytes(own / "file.lpi", "old");
  for (const fs::path& path : {own, own / "file.lpi"}) {
    ASSERT_EQ(::chown(path.c_str(), test::kVictim, test::kVictim), 0);
  }
  ASSERT_EQ(::chmod(own.c_str(), 0555), 0);
  const fs::path shared = dir.path() / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  fs::create_symlink(own / "file.lpi", shared / "planted.lpi");
  ASSERT_EQ(::lchown((shared / "planted.lpi").c_str(), test::kIntruder, test::kIntruder), 0);

  const std::string refused =
      "the folder \"" + own.string() + "\" takes no new file: Permission denied";
  const struct {
    std::string name;
    std::string expected;
  } cases[] = {{(own / "file.lpi").string(), refused},
               {(own / "new.lpi").string(), refused},
               {(shared / "planted.lpi").string(), ErrorText(EACCES)}};
  for (const auto& c : cases) {
    const std::string probed =
        test::RunAsForText(test::kVictim, [&] { return ErrorText(ProbeReplaceFile(c.name)); });
    const std::string written =
        test::RunAsForText(test::kVictim, [&] { return ErrorText(ReplaceFileWhole(c.name, "x")); });
    EXPECT_EQ(probed, c.expected) << c.name;
    EXPECT_EQ(written, probed) << c.name;
  }
  EXPECT_EQ(test::ReadBytes(own / "file.lpi"), "old");
}
#endif

}  // namespace
}  // namespace orva::platform
