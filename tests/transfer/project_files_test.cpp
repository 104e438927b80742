// The walk over a tree of demos on real folders: which names count, which folders are skipped,
// which links are taken, and how its files are reached again later. POSIX only: links of the
// user's own, and folders renamed under the walk.
#include "project_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/staged_file.h"
#include "test_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using platform::ChangedSinceFoundError;
using platform::ErrorCode;
using platform::ErrorText;
using platform::FileAt;
using platform::Folder;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// A file's place as the walk keeps it: the folders on the way joined by "/", then the file.
std::string PlaceOf(const FolderSteps& steps, const std::string& file) {
  std::string place;
  for (const FolderSteps::Step& step : steps.steps) place += step.name + "/";
  return place + file;
}

struct LinkCase {
  const char* name;
  friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
  // The link "tree/app/link.lpi" points here, relative to the link's folder.
  std::string target;
  // Whether the walk takes the link, and then the file it reads and writes through it.
  bool taken;
  std::string file_place;
};

class ListedLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(ListedLinkTest, OwnLinkTakenOnlyForAFileInsideTheTree) {
  TempDir dir;
  fs::create_directories(dir.path() / "tree" / "app");
  fs::create_directories(dir.path() / "tree" / "lib" / "deep");
  fs::create_directories(dir.path() / "outside");
  WriteBytes(dir.path() / "tree" / "lib" / "deep" / "real.lpi.txt", "inside");
  WriteBytes(dir.path() / "outside" / "real.lpi.txt", "outside");
  fs::create_symlink(GetParam().target, dir.path() / "tree" / "app" / "link.lpi");

  const ProjectFileListing listing = ListProjectFiles(dir.File("tree"));
  EXPECT_TRUE(listing.unreadable.empty());
  if (!GetParam().taken) {
    EXPECT_TRUE(listing.files.empty());
    return;
  }
  ASSERT_EQ(listing.files.size(), 1u);
  const ProjectFile& found = listing.files[0];
  EXPECT_EQ(found.name, dir.File("tree") + "/app/link.lpi");
  EXPECT_EQ(PlaceOf(found.folder, "link.lpi"), "app/link.lpi");
  EXPECT_EQ(PlaceOf(found.file_folder, found.file), GetParam().file_place);
  Folder folder;
  Folder parent;
  FileAt project;
  ASSERT_EQ(OpenListedFile(listing, found, folder, parent, project), 0);
  std::string bytes;
  EXPECT_EQ(platform::ReadWholeFile(project, bytes), 0);
  EXPECT_EQ(bytes, "inside");
}

INSTANTIATE_TEST_SUITE_P(
    Walk, ListedLinkTest,
    ::testing::Values(LinkCase{"InsideTheTree", "../lib/deep/real.lpi.txt", true,
                               "lib/deep/real.lpi.txt"},
                      LinkCase{"DotsOnTheWay", "../lib/./deep/../deep/real.lpi.txt", true,
                               "lib/deep/real.lpi.txt"},
                      LinkCase{"OutsideTheTree", "../../outside/real.lpi.txt", false, ""},
                      LinkCase{"LeadingNowhere", "../lib/none.lpi", false, ""}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST(ListedFileTest, FileUnderItsOwnNameAndALinkTakenOnce) {
  TempDir dir;
  fs::create_directories(dir.path() / "tree" / "a");
  fs::create_directories(dir.path() / "tree" / "b");
  WriteBytes(dir.path() / "tree" / "b" / "real.lpi", "real");
  fs::create_symlink("../b/real.lpi", dir.path() / "tree" / "a" / "link.lpi");
  const ProjectFileListing listing = ListProjectFiles(dir.File("tree"));
  ASSERT_EQ(listing.files.size(), 1u);
  EXPECT_EQ(listing.files[0].name, dir.File("tree") + "/b/real.lpi");
  EXPECT_EQ(PlaceOf(listing.files[0].file_folder, listing.files[0].file), "b/real.lpi");
}

// The files of a folder walk are reached later through the folders it listed, never by their
// names again: a folder moved away, replaced by another folder or by a link after the listing is
// refused, while one left as it was is reached as listed.
TEST(ListedFileTest, ReachedOnlyThroughTheFoldersAsListed) {
  TempDir dir;
  for (const char* name : {"kept", "moved", "other", "linked"}) {
    fs::create_directories(dir.path() / "tree" / name / "app");
    WriteBytes(dir.path() / "tree" / name / "app" / (std::string(name) + ".lpi"), name);
  }
  fs::create_directories(dir.path() / "elsewhere" / "app");
  WriteBytes(dir.path() / "elsewhere" / "app" / "linked.lpi", "elsewhere");
  const ProjectFileListing listing = ListProjectFiles(dir.File("tree"));
  ASSERT_EQ(listing.files.size(), 4u);

  fs::rename(dir.path() / "tree" / "moved", dir.path() / "moved-away");
  fs::rename(dir.path() / "tree" / "other", dir.path() / "other-away");
  fs::create_directories(dir.path() / "tree" / "other" / "app");
  WriteBytes(dir.path() / "tree" / "other" / "app" / "other.lpi", "a stranger");
  fs::rename(dir.path() / "tree" / "linked", dir.path() / "linked-away");
  fs::create_symlink(dir.path() / "elsewhere", dir.path() / "tree" / "linked");

  for (const ProjectFile& file : listing.files) {
    SCOPED_TRACE(file.name);
    Folder folder;
    Folder parent;
    FileAt project;
    const ErrorCode code = OpenListedFile(listing, file, folder, parent, project);
    if (file.file == "kept.lpi") {
      ASSERT_EQ(code, 0);
      std::string bytes;
      EXPECT_EQ(platform::ReadWholeFile(project, bytes), 0);
      EXPECT_EQ(bytes, "kept");
      EXPECT_EQ(platform::ReplaceFileWhole(FileAt{parent, "local.properties"}, "x"), 0);
    } else {
      EXPECT_EQ(code, ChangedSinceFoundError());
    }
  }
  EXPECT_EQ(ErrorText(ChangedSinceFoundError()), "moved or replaced since it was found");
  EXPECT_EQ(ReadBytes(dir.path() / "tree" / "kept" / "local.properties"), "x");
  EXPECT_EQ(ReadBytes(dir.path() / "elsewhere" / "app" / "linked.lpi"), "elsewhere");
  EXPECT_FALSE(fs::exists(dir.path() / "elsewhere" / "local.properties"));
}

}  // namespace
}  // namespace orva
