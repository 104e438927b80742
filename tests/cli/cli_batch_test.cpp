// `orva-transfer write` over a tree of demos, run as a real process: folders as targets, the dry
// run, the options, the refused source and the version.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/folder.h"
#include "process_runner.h"
#include "project_files.h"
#include "test_support.h"

#ifndef _WIN32
#include <limits.h>
#include <pwd.h>
#include <unistd.h>

#include "deep_tree.h"
#endif

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::ProcessResult;
using test::ReadBytes;
using test::Snapshot;
using test::TakeSnapshot;
using test::TempDir;
using test::WriteBytes;

// local.properties after source.lpi was written into a demo.
const char kLocalProperties[] =
    "sdk.dir=C\\:\\\\Users\\\\\xC5\x81ukasz\\\\android sdk\\\\\r\n"
    "ndk.dir=C\\:\\\\android\\\\android-ndk-r10e\\\\\r\n";

class CliBatchTest : public ::testing::Test {
 protected:
  // The source, and a tree of demos as a user keeps them: one project per folder, a backup copy,
  // a hidden folder, a file that is no project, names in other letter cases, and (where the
  // system has them) a link to a project file and a link to a folder.
  void SetUp() override {
    source_ = Place("source.lpi", "source/source.lpi");
    Place("demo.lpi", "tree/one/app/one.lpi");
    WriteBytes(temp_.File("tree/one/app/notes.txt"), "not a project\n");
    Place("demo.lpi", "tree/two/deep/app/Two.CTPR");
    Place("demo.lpi", "tree/two/deep/app/backup/old.lpi");
    Place("demo.lpi", "tree/BackUp/app/copy.lpi");
    Place("demo.lpi", "tree/.hidden/app/hidden.lpi");
    Place("demo.lpi", "tree/three/app/three.LPI");
#ifndef _WIN32
    fs::create_directories(tree() / "links");
    fs::create_symlink("../one/app/one.lpi", tree() / "links" / "alias.lpi");
    fs::create_symlink("../three", tree() / "links" / "folder");
#endif
  }

  fs::path tree() const { return temp_.path() / "tree"; }
  // The name of `relative` (parts between "/") below the tree, as the program prints it.
  std::string Tree(const std::string& relative) const {
    return relative.empty() ? Native(tree()) : Native(tree() / test::Utf8Path(relative));
  }

  std::string Place(const std::string& fixture, const std::string& relative) {
    const fs::path file = temp_.path() / test::Utf8Path(relative);
    fs::create_directories(file.parent_path());
    fs::copy_file(Fixture(fixture), file);
    return Native(file);
  }

  static std::string Native(fs::path path) { return test::Utf8Name(path.make_preferred()); }

  ProcessResult Transfer(const std::vector<std::string>& args) {
    return test::RunProcess(ORVA_TRANSFER_EXE, args, test::Utf8Name(temp_.path()));
  }

  TempDir temp_;
  std::string source_;
};

// The three demos of the tree, in the order the walk takes them.
std::vector<std::string> WrittenDemos() {
  return {"one/app/one.lpi", "three/app/three.LPI", "two/deep/app/Two.CTPR"};
}

TEST_F(CliBatchTest, FolderWritesExactlyItsProjectFiles) {
  const Snapshot before = TakeSnapshot(tree());
  ProcessResult run = Transfer({"write", "--verbose", "--from", source_, Tree("")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::string expected_out;
  for (const std::string& demo : WrittenDemos()) expected_out += Tree(demo) + ": written\n";
  EXPECT_EQ(run.out, expected_out);

  const Snapshot after = TakeSnapshot(tree());
  for (const auto& [name, entry] : after) {
    if (entry.kind != "file") continue;
    SCOPED_TRACE(name);
    const bool demo = name == "one/app/one.lpi" || name == "three/app/three.LPI" ||
                      name == "two/deep/app/Two.CTPR";
    const bool properties = name == "one/local.properties" || name == "three/local.properties" ||
                            name == "two/deep/local.properties";
    if (demo) {
      EXPECT_NE(entry.content.find("Name=\"MinSdk\" Value=\"14\""), std::string::npos);
    } else if (properties) {
      EXPECT_EQ(entry.content, kLocalProperties);
    } else {
      // Everything else, the backup and hidden copies among them, is as it was.
      ASSERT_TRUE(before.count(name));
      EXPECT_EQ(entry, before.at(name));
    }
  }
  // Three demos, three new local.properties, nothing else new (a link's local.properties would
  // have gone into the tree's own folder).
  EXPECT_EQ(after.size(), before.size() + 3);
  EXPECT_FALSE(fs::exists(tree() / "local.properties"));
#ifndef _WIN32
  EXPECT_TRUE(fs::is_symlink(tree() / "links" / "alias.lpi"));
#endif
}

TEST_F(CliBatchTest, DryRunChangesNothingAndNamesTheChanges) {
  fs::create_directories(tree() / "three");
  WriteBytes(tree() / "three" / "local.properties", "sdk.dir=/old\r\n");
  const Snapshot before = TakeSnapshot(tree());

  // The option after the source, as in a hand-typed call.
  ProcessResult run = Transfer({"write", "--from", source_, "--dry-run", Tree("")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(TakeSnapshot(tree()), before);

  const std::string one =
      Tree("one/app/one.lpi") +
      "\n"
      "  BuildSystem: \"Gradle\" -> \"Ant\"\n"
      "  NdkPath: \"C:\\\\android\\\\ndk-r10e\\\\\" -> \"C:\\\\android\\\\android-ndk-r10e\\\\\"\n"
      "  SdkPath: \"C:\\\\android\\\\sdk\\\\\" -> \"C:\\\\Users\\\\\xC5\x81ukasz\\\\android "
      "sdk\\\\\"\n"
      "  Filename: \"..\\\\libs\\\\armeabi-v7a\\\\libcontrols.so\" -> "
      "\"..\\\\libs\\\\arm64-v8a\\\\libcontrols.so\"\n"
      "  Libraries: "
      "\"C:\\\\android\\\\ndk-r10e\\\\platforms\\\\android-15\\\\arch-arm\\\\usr\\\\lib\""
      " -> \"C:\\\\android\\\\ndk\\\\lib;D:\\\\x=y\\\\lib\"\n"
      "  TargetCPU: \"arm\" -> \"aarch64\"\n"
      "  CustomOptions: \"-Xd -CfVFPv3\" -> \"-Xd\\n-dDEBUG=1 'x' <&>\"\n"
      "  MinSdk: \"15\" -> \"14\"\n"
      "  Support: \"True\" -> \"False\"\n"
      "  project file: would change\n";
  const std::string lines =
      "    sdk.dir=C\\:\\\\Users\\\\\xC5\x81ukasz\\\\android sdk\\\\\n"
      "    ndk.dir=C\\:\\\\android\\\\android-ndk-r10e\\\\\n";
  // local.properties is named without the ".." of the name it is written under.
  EXPECT_NE(run.out.find(one + "  local.properties: " + Tree("one/local.properties") +
                         " (new file)\n" + lines),
            std::string::npos)
      << run.out;
  // Of an existing file, the line that goes and the two that come.
  EXPECT_NE(run.out.find(Tree("three/local.properties") +
                         " (exists, would change)\n"
                         "  - sdk.dir=/old\n"
                         "  + sdk.dir=C\\:\\\\Users\\\\\xC5\x81ukasz\\\\android sdk\\\\\n"
                         "  + ndk.dir=C\\:\\\\android\\\\android-ndk-r10e\\\\\n"),
            std::string::npos)
      << run.out;
  // More than one target: the report ends with what was found.
  const std::string summary = "orva-transfer: 3 targets: 3 would change, 0 unchanged\n";
  ASSERT_GE(run.out.size(), summary.size());
  EXPECT_EQ(run.out.substr(run.out.size() - summary.size()), summary);
  EXPECT_NE(run.out.find(Tree("two/deep/app/Two.CTPR") + "\n"), std::string::npos) << run.out;
  for (const char* left_out : {"backup", "BackUp", ".hidden", "links"}) {
    EXPECT_EQ(run.out.find(left_out), std::string::npos) << left_out;
  }

  // After the real write, the same dry run finds nothing left to change.
  ASSERT_EQ(Transfer({"write", "--from", source_, Tree("")}).exit_code, 0);
  const Snapshot written = TakeSnapshot(tree());
  ProcessResult again = Transfer({"write", "--dry-run", "--from", source_, Tree("one")});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.out, Tree("one/app/one.lpi") +
                           "\n"
                           "  the seven values: unchanged\n"
                           "  MinSdk: \"14\" (unchanged)\n"
                           "  Support: \"False\" (unchanged)\n"
                           "  project file: unchanged\n"
                           "  local.properties: " +
                           Tree("one/local.properties") + " (exists, unchanged)\n" + lines);
  EXPECT_EQ(TakeSnapshot(tree()), written);
}

// A dry run over more than one target ends with what it found in each: would change, unchanged,
// failed. A target is a project file (one found in a folder too) or a target that failed.
TEST_F(CliBatchTest, DryRunCountsWhatItFound) {
  ASSERT_EQ(Transfer({"write", "--from", source_, Tree("")}).exit_code, 0);
  WriteBytes(tree() / "three" / "local.properties", "sdk.dir=/old\r\n");
  struct Case {
    std::vector<std::string> targets;
    int exit_code;
    std::string summary;
  };
  const std::vector<Case> cases = {
      {{Tree("")}, 0, "orva-transfer: 3 targets: 1 would change, 2 unchanged\n"},
      {{Tree("one"), Tree("three")}, 0, "orva-transfer: 2 targets: 1 would change, 1 unchanged\n"},
      {{Tree(""), temp_.File("missing.lpi")},
       1,
       "orva-transfer: 4 targets: 1 would change, 2 unchanged, 1 failed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    std::vector<std::string> args = {"write", "--dry-run", "--from", source_};
    args.insert(args.end(), c.targets.begin(), c.targets.end());
    ProcessResult run = Transfer(args);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
    ASSERT_GE(run.out.size(), c.summary.size());
    EXPECT_EQ(run.out.substr(run.out.size() - c.summary.size()), c.summary) << run.out;
    EXPECT_EQ(run.out.find("orva-transfer: "), run.out.size() - c.summary.size()) << "said once";
  }
  // One target needs no count.
  ProcessResult single = Transfer({"write", "--dry-run", "--from", source_, Tree("one")});
  EXPECT_EQ(single.out.find("targets"), std::string::npos) << single.out;
}

#ifndef _WIN32
// Relative targets are shown as they were given, and local.properties beside them without the
// ".." of the name it is written under, except after a link to a folder, where ".." leads into
// the link target's folder and so stays.
TEST_F(CliBatchTest, DryRunShowsNamesAsGiven) {
  fs::create_symlink("three/app", tree() / "linked");
  ProcessResult run =
      Transfer({"write", "--dry-run", "--from", source_, "tree/one/app/one.lpi", "tree/two",
                "tree/links/folder/app/three.LPI", "tree/linked/three.LPI"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  for (const char* shown :
       {"\ntree/two/deep/app/Two.CTPR\n", "\ntree/links/folder/app/three.LPI\n",
        "\ntree/linked/three.LPI\n", "  local.properties: tree/one/local.properties (new file)\n",
        "  local.properties: tree/two/deep/local.properties (new file)\n",
        "  local.properties: tree/links/folder/local.properties (new file)\n",
        // The same demo as three.LPI before it, which the run writes once.
        "  local.properties: tree/linked/../local.properties (written above for an earlier "
        "target, left alone)\n"}) {
    EXPECT_NE(run.out.find(shown), std::string::npos) << shown << run.out;
  }
  EXPECT_EQ(run.out.rfind("tree/one/app/one.lpi\n", 0), 0u) << run.out;

  // Both names of three's local.properties name the file the write then writes.
  ASSERT_EQ(Transfer({"write", "--from", source_, "tree/linked/three.LPI"}).exit_code, 0);
  EXPECT_EQ(ReadBytes(tree() / "three" / "local.properties"), kLocalProperties);
  EXPECT_FALSE(fs::exists(tree() / "local.properties"));
  ProcessResult again =
      Transfer({"write", "--dry-run", "--from", source_, "tree/links/folder/app/three.LPI"});
  EXPECT_NE(again.out.find("  local.properties: tree/links/folder/local.properties (exists, "
                           "unchanged)\n"),
            std::string::npos)
      << again.out;
}

#ifndef _WIN32
// A walked demo's local.properties that is the user's own link is followed only inside the named
// folder: one that leads out fails that demo, naming the file, and the file it leads to stays as
// it was; one that leads to a file inside the tree is written through, its backup made beside
// that file, never carrying its bytes into the link's folder.
TEST_F(CliBatchTest, LocalPropertiesLinkIsFollowedOnlyInsideTheTree) {
  WriteBytes(temp_.File("outside.properties"), "sdk.dir=/mine\n");
  fs::create_symlink("../../outside.properties", tree() / "one" / "local.properties");
  fs::create_directories(tree() / "shared");
  WriteBytes(tree() / "shared" / "team.properties", "sdk.dir=/team\n");
  fs::create_symlink("../shared/team.properties", tree() / "three" / "local.properties");
  const std::string one_before = ReadBytes(tree() / "one" / "app" / "one.lpi");

  ProcessResult run = Transfer({"write", "-b", "--verbose", "--from", source_, Tree("")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, Tree("three/app/three.LPI") + ": written\n" + Tree("two/deep/app/Two.CTPR") +
                         ": written\n");
  EXPECT_EQ(run.err, "orva-transfer: " + Tree("one/app/one.lpi") + ": Unable to create file \"" +
                         Tree("one/local.properties") +
                         "\": a link that leads out of the folder named\n"
                         "orva-transfer: 2 written, 1 failed\n");
  EXPECT_EQ(ReadBytes(temp_.File("outside.properties")), "sdk.dir=/mine\n");
  EXPECT_EQ(ReadBytes(tree() / "one" / "app" / "one.lpi"), one_before);
  EXPECT_FALSE(fs::exists(tree() / "one" / "app" / "one.lpi~"));

  std::string merged = kLocalProperties;
  merged.erase(std::remove(merged.begin(), merged.end(), '\r'), merged.end());
  EXPECT_EQ(ReadBytes(tree() / "shared" / "team.properties"), merged);
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(tree() / "three" / "local.properties")));
  EXPECT_EQ(ReadBytes(tree() / "shared" / "team.properties~"), "sdk.dir=/team\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree() / "three" / "local.properties~")));
}
#endif

#ifndef _WIN32
// A demo the walk takes through the user's own link, its file under another name inside the tree:
// the backup is made beside that file and named so, by the dry run as by the write.
TEST_F(CliBatchTest, BackupOfAFileTakenThroughALinkIsNamedBesideIt) {
  fs::remove_all(tree());
  Place("demo.lpi", "tree/store/real.xml");
  fs::create_directories(tree() / "app");
  fs::create_symlink("../store/real.xml", tree() / "app" / "only.lpi");
  ProcessResult dry = Transfer({"write", "--dry-run", "-b", "--from", source_, Tree("")});
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_NE(dry.out.find("\n  backup: " + Tree("store/real.xml~") + "\n"), std::string::npos)
      << dry.out;
  ProcessResult run = Transfer({"write", "-b", "--from", source_, Tree("")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(tree() / "store" / "real.xml~"), ReadBytes(Fixture("demo.lpi")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree() / "app" / "real.xml~")));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(tree() / "app" / "only.lpi")));
}
#endif

// Names planted in a tree of demos cannot forge report lines or send the terminal a control
// sequence: the verbose lines, the dry run, the failures and the count show them quoted, as
// the shell reads them back.
// A local.properties refused under a folder whose name holds a line break, a byte that is not
// UTF-8 and an escape: the error names it without its "..", quoted, on one line; nothing changes.
TEST_F(CliBatchTest, RefusedLocalPropertiesUnderAnOddNameIsNamedQuotedWithoutDots) {
  const fs::path odd = temp_.path() / "we\nird\xFF\x1B[1m";
  fs::create_directories(odd / "app");
  fs::create_directories(odd / "local.properties");
  fs::copy_file(Fixture("demo.lpi"), odd / "app" / "demo.lpi");
  const Snapshot before = TakeSnapshot(temp_.path());
  const std::string top = temp_.path().string();
  const std::string expected =
      "orva-transfer: '" + top +
      "/we'$'\\n''ird'$'\\377\\033''[1m/app/demo.lpi': Unable to create file \"" + top +
      "/we\\nird\\377\\033[1m/local.properties\": Access denied\n";
  for (const char* mode : {"--dry-run", "--verbose"}) {
    SCOPED_TRACE(mode);
    ProcessResult run =
        Transfer({"write", mode, "--from", source_, (odd / "app" / "demo.lpi").string()});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, expected);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(TakeSnapshot(temp_.path()), before);
  }
}

TEST_F(CliBatchTest, PlantedNamesArePrintedQuoted) {
  const fs::path forged = temp_.path() / "forged";
  const std::string planted = "a.lpi: written\nfake.lpi: written\n\x1B[1;32mok.lpi";
  fs::create_directories(forged / "app");
  fs::create_directories(forged / "bad");
  fs::create_directories(forged / "ro");
  fs::copy_file(Fixture("demo.lpi"), forged / "app" / planted);
  fs::copy_file(Fixture("not_xml.lpi"), forged / "bad" / "\xFF\n.lpi");
  fs::copy_file(Fixture("demo.lpi"), forged / "ro" / "x\ny.lpi");
  fs::permissions(forged / "ro" / "x\ny.lpi", fs::perms::owner_read);
  const std::string top = forged.string();
  const std::string shown_planted =
      "'" + top + "/app/a.lpi: written'$'\\n''fake.lpi: written'$'\\n\\033''[1;32mok.lpi'";
  const std::string failures =
      "orva-transfer: '" + top + "/bad/'$'\\377\\n''.lpi': In 'file://" + top +
      "/bad/%ff%0a.lpi' (line 1 pos 1): Illegal at document level\n" + "orva-transfer: '" + top +
      "/ro/x'$'\\n''y.lpi': Unable to create file \"" + top +
      "/ro/x\\ny.lpi\": Permission denied\n";
  const Snapshot before = TakeSnapshot(forged);

  ProcessResult dry = Transfer({"write", "--dry-run", "--from", source_, top});
  EXPECT_EQ(dry.exit_code, 1);
  EXPECT_EQ(dry.err, failures);
  EXPECT_EQ(dry.out.rfind(shown_planted + "\n  BuildSystem: ", 0), 0u) << dry.out;
  EXPECT_NE(dry.out.find("\n  local.properties: " + top + "/local.properties (new file)\n"),
            std::string::npos)
      << dry.out;
  const std::string summary = "orva-transfer: 3 targets: 1 would change, 0 unchanged, 2 failed\n";
  EXPECT_EQ(dry.out.substr(dry.out.size() - summary.size()), summary);
  EXPECT_EQ(TakeSnapshot(forged), before);

  ProcessResult real = Transfer({"write", "--verbose", "--from", source_, top});
  EXPECT_EQ(real.exit_code, 1);
  EXPECT_EQ(real.out, shown_planted + ": written\n");
  EXPECT_EQ(real.err, failures + "orva-transfer: 1 written, 2 failed\n");
  for (const std::string* text : {&dry.out, &dry.err, &real.out, &real.err}) {
    EXPECT_EQ(text->find_first_of("\x1B\xFF\r"), std::string::npos) << *text;
  }
  EXPECT_EQ(ReadBytes(forged / "bad" / "\xFF\n.lpi"), ReadBytes(Fixture("not_xml.lpi")));
  EXPECT_EQ(ReadBytes(forged / "ro" / "x\ny.lpi"), ReadBytes(Fixture("demo.lpi")));
}
#endif

// A demo without some of the places is shown as the write would leave it.
TEST_F(CliBatchTest, DryRunShowsPlacesTheDemoLacks) {
  const std::string demo = temp_.File("lean/app/lean.lpi");
  fs::create_directories(temp_.path() / "lean" / "app");
  WriteBytes(demo,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CONFIG>\r\n  <ProjectOptions>\r\n"
             "    <CustomData Count=\"1\">\r\n"
             "      <Item0 Name=\"BuildSystem\" Value=\"Ant\"/>\r\n"
             "    </CustomData>\r\n  </ProjectOptions>\r\n</CONFIG>\r\n");
  ProcessResult run = Transfer({"write", "--dry-run", "--from", source_, demo});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find(demo + "\n"
                                "  NdkPath: not in this file, left out\n"
                                "  SdkPath: not in this file, left out\n"
                                "  Filename: not in this file, left out\n"
                                "  Libraries: not in this file, left out\n"
                                "  TargetCPU: not in this file, left out\n"
                                "  CustomOptions: not in this file, left out\n"
                                "  MinSdk: not in this file, left out\n"
                                "  Support: not in this file, left out\n"
                                "  project file: unchanged\n"),
            std::string::npos)
      << run.out;
}

TEST_F(CliBatchTest, SourceWithoutAnyPlaceTouchesNothing) {
  const std::string foreign = Place("no_places.xml", "source/package.lpk");
  const Snapshot before = TakeSnapshot(tree());
  for (const char* mode : {"--verbose", "--dry-run"}) {
    SCOPED_TRACE(mode);
    ProcessResult run =
        Transfer({"write", mode, "--from", foreign, Tree(""), Tree("one/app/one.lpi")});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "orva-transfer: source " + foreign + ": holds none of the seven values\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(TakeSnapshot(tree()), before);
  }
}

// One place is enough: the source is a project, and the rows it lacks are written empty.
TEST_F(CliBatchTest, SourceWithSomePlacesStillWrites) {
  const std::string partial = temp_.File("source/partial.lpi");
  WriteBytes(partial,
             "<?xml version=\"1.0\"?>\n<CONFIG><CompilerOptions><CodeGeneration>"
             "<TargetCPU Value=\"x86_64\"/></CodeGeneration></CompilerOptions></CONFIG>\n");
  ProcessResult run = Transfer({"write", "--from", partial, Tree("one/app/one.lpi")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string saved = ReadBytes(Tree("one/app/one.lpi"));
  EXPECT_NE(saved.find("<TargetCPU Value=\"x86_64\"/>"), std::string::npos) << saved;
  EXPECT_EQ(ReadBytes(tree() / "one" / "local.properties"), "sdk.dir=\r\nndk.dir=\r\n");
}

// A value a saved demo could not hold stops the write before any file; the dry run says so in the
// same words.
TEST_F(CliBatchTest, UnwritableValueStopsDryRunAndWriteAlike) {
  const std::string odd = temp_.File("source/odd.lpi");
  WriteBytes(odd,
             "<?xml version=\"1.1\"?>\n<CONFIG><CompilerOptions><CodeGeneration>"
             "<TargetCPU Value=\"a&#x1;b\"/></CodeGeneration></CompilerOptions></CONFIG>\n");
  const Snapshot before = TakeSnapshot(tree());
  ProcessResult dry = Transfer({"write", "--dry-run", "--from", odd, Tree("")});
  ProcessResult real = Transfer({"write", "--from", odd, Tree("")});
  EXPECT_EQ(dry.exit_code, 1);
  EXPECT_EQ(real.exit_code, 1);
  EXPECT_EQ(dry.out, "");
  EXPECT_NE(dry.err.find("TargetCPU"), std::string::npos) << dry.err;
  EXPECT_EQ(dry.err, real.err);
  // Said once for the whole batch, not once for each demo.
  EXPECT_EQ(std::count(real.err.begin(), real.err.end(), '\n'), 1) << real.err;
  EXPECT_EQ(TakeSnapshot(tree()), before);
}

TEST_F(CliBatchTest, UnknownOptionWritesNothing) {
  const Snapshot before = TakeSnapshot(tree());
  // A name that no option begins with (a shortened one that fits just one option is that
  // option), a letter it does not know, and a flag given a value.
  const std::vector<std::pair<std::vector<std::string>, std::string>> calls = {
      {{"write", "--from", source_, "--dryrun", Tree("one/app/one.lpi")},
       "unrecognized option '--dryrun'"},
      {{"write", "--from", source_, Tree(""), "--verbosely"}, "unrecognized option '--verbosely'"},
      {{"write", "-n", "--from", source_, Tree("")}, "invalid option -- 'n'"},
      {{"write", "--from=" + source_, "--dry-run=yes", Tree("")},
       "option '--dry-run' doesn't allow an argument"},
  };
  for (const auto& [args, reason] : calls) {
    SCOPED_TRACE(reason);
    ProcessResult run = Transfer(args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.err,
              "orva-transfer: " + reason + "\nTry 'orva-transfer --help' for more information.\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(TakeSnapshot(tree()), before);
  }
}

// After "--" a name that begins with "-" is a demo; before it, options may follow the targets.
TEST_F(CliBatchTest, DoubleDashEndsTheOptions) {
  fs::create_directories(temp_.path() / "dash" / "app");
  fs::copy_file(Fixture("demo.lpi"), temp_.path() / "dash" / "app" / "-x.lpi");
  ProcessResult run = test::RunProcess(
      ORVA_TRANSFER_EXE, {"write", Tree("one/app/one.lpi"), "--from", source_, "--", "-x.lpi"},
      temp_.File("dash/app"));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(temp_.path() / "dash" / "local.properties"), kLocalProperties);
  EXPECT_EQ(ReadBytes(tree() / "one" / "local.properties"), kLocalProperties);
}

// Failures are reported one by one and, in a batch, counted on one last line; success is silent
// without --verbose.
TEST_F(CliBatchTest, BatchWithFailuresEndsWithACount) {
  const std::string broken = Place("not_xml.lpi", "tree/four/app/four.lpi");
  fs::create_directories(temp_.path() / "empty" / "nothing");
  WriteBytes(temp_.File("empty/nothing/readme.txt"), "x");
  struct Case {
    std::vector<std::string> args;
    std::string summary;
  };
  // The write counts on its error output; the dry run after it ends its report with the count,
  // and finds the three demos written.
  const std::vector<Case> cases = {
      {{"write", "--from", source_, Tree(""), temp_.File("empty")},
       "orva-transfer: 3 written, 2 failed\n"},
      {{"write", "--dry-run", "--from", source_, Tree(""), temp_.File("empty")},
       "orva-transfer: 5 targets: 0 would change, 3 unchanged, 2 failed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    ProcessResult run = Transfer(c.args);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("orva-transfer: " + broken + ": In '"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("orva-transfer: " + temp_.File("empty") +
                           ": no project file (.lpi, .ctpr) in this folder\n"),
              std::string::npos)
        << run.err;
    const bool dry_run = c.args[1] == "--dry-run";
    const std::string& counted = dry_run ? run.out : run.err;
    ASSERT_GE(counted.size(), c.summary.size());
    EXPECT_EQ(counted.substr(counted.size() - c.summary.size()), c.summary) << counted;
    if (!dry_run) {
      EXPECT_EQ(run.out, "");
    } else {
      EXPECT_EQ(run.err.find(" failed\n"), std::string::npos) << "counted once: " << run.err;
    }
  }
  EXPECT_EQ(ReadBytes(broken), ReadBytes(Fixture("not_xml.lpi")));

  // A single demo's failure needs no count.
  ProcessResult single = Transfer({"write", "--from", source_, broken});
  EXPECT_EQ(single.exit_code, 1);
  EXPECT_EQ(single.err.find("failed"), std::string::npos) << single.err;
}

#ifndef _WIN32
// Who the failure cases run as: root may write where a test forbids it, so as root they run as a
// system user made for them (kept for later runs), else as this process's own user. The user is
// made by one script for every test process, which makes it once under a lock and returns only
// when it can be switched to, since the cases run in parallel processes.
struct OrdinaryUser {
  bool available = false;
  std::vector<std::string> prefix;  // runs what follows as that user
  uid_t uid = 0;
  gid_t gid = 0;
  std::string why_not;  // when not available
};

OrdinaryUser FindOrdinaryUser() {
  if (!test::RunningAsRoot()) return {true, {}, ::geteuid(), ::getegid(), {}};
  const char kName[] = "orva-cli-test";
  const ProcessResult made = test::RunProcess("/bin/bash", {ORVA_TEST_USER_SCRIPT, kName}, "");
  OrdinaryUser none;
  if (made.exit_code != 0) {
    none.why_not = made.err;
    return none;
  }
  const passwd* user = ::getpwnam(kName);
  if (user == nullptr) {
    none.why_not = std::string("no user ") + kName;
    return none;
  }
  return {true, {"/usr/sbin/runuser", "-u", kName, "--"}, user->pw_uid, user->pw_gid, {}};
}

void GiveTree(const fs::path& root, const OrdinaryUser& user) {
  if (!test::RunningAsRoot()) return;
  ASSERT_EQ(::lchown(root.c_str(), user.uid, user.gid), 0);
  for (const fs::directory_entry& item : fs::recursive_directory_iterator(root)) {
    ASSERT_EQ(::lchown(item.path().c_str(), user.uid, user.gid), 0) << item.path();
  }
}

// `orva-transfer ARGS...` run as `user` in the folder `temp`. Another user runs a copy of the
// program kept in `temp`: the build folder may lie where only its owner can reach it (a private
// temporary folder, a home folder).
ProcessResult RunAs(const OrdinaryUser& user, const std::vector<std::string>& arguments,
                    const TempDir& temp) {
  std::string program = ORVA_TRANSFER_EXE;
  if (!user.prefix.empty()) {
    const fs::path copy = temp.path() / "program" / "orva-transfer";
    if (!fs::exists(copy)) {
      fs::create_directories(copy.parent_path());
      fs::copy_file(ORVA_TRANSFER_EXE, copy);
      fs::permissions(copy.parent_path(),
                      fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }
    program = copy.string();
  }
  std::vector<std::string> args = user.prefix;
  args.push_back(program);
  args.insert(args.end(), arguments.begin(), arguments.end());
  return test::RunProcess(args[0], {args.begin() + 1, args.end()}, test::Utf8Name(temp.path()));
}

// `orva-transfer write MODE --from SOURCE DEMO` run as `user` in the folder `temp`.
ProcessResult WriteAs(const OrdinaryUser& user, const std::string& mode, const std::string& source,
                      const std::string& demo, const TempDir& temp) {
  return RunAs(user, {"write", mode, "--from", source, demo}, temp);
}

struct FailureCase {
  const char* name;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
  // Prepares the demo `folder`/app/app.lpi (already there, a copy of demo.lpi) to fail.
  void (*prepare)(const fs::path& folder);
};

class CliDryRunFailureTest : public CliBatchTest,
                             public ::testing::WithParamInterface<FailureCase> {};

// The dry run meets each failure the real write meets, with the same words, and changes nothing.
TEST_P(CliDryRunFailureTest, ReportsTheWritesOwnError) {
  const OrdinaryUser user = FindOrdinaryUser();
  if (!user.available) {
    GTEST_SKIP() << "running as root and no way to run as another user: " << user.why_not;
  }
  const fs::path folder = temp_.path() / "case";
  const std::string demo = Place("demo.lpi", "case/app/app.lpi");
  GiveTree(folder, user);
  GetParam().prepare(folder);
  auto run = [&](const std::string& mode) { return WriteAs(user, mode, source_, demo, temp_); };

  const Snapshot before = TakeSnapshot(folder);
  ProcessResult dry = run("--dry-run");
  EXPECT_EQ(dry.exit_code, 1);
  EXPECT_EQ(dry.out, "");
  EXPECT_EQ(dry.err.rfind("orva-transfer: " + demo + ": ", 0), 0u) << dry.err;
  EXPECT_EQ(TakeSnapshot(folder), before);

  ProcessResult real = run("--verbose");
  EXPECT_EQ(real.exit_code, 1);
  EXPECT_EQ(real.err, dry.err);
}

void Chmod(const fs::path& path, fs::perms perms) { fs::permissions(path, perms); }

// A folder the walk may not read is reported with its own name; the demos beside it are written.
TEST_F(CliBatchTest, UnreadableFolderIsReportedAndTheRestWritten) {
  const OrdinaryUser user = FindOrdinaryUser();
  if (!user.available) {
    GTEST_SKIP() << "running as root and no way to run as another user: " << user.why_not;
  }
  GiveTree(tree(), user);
  Chmod(tree() / "two", fs::perms::none);
  ProcessResult run = RunAs(user, {"write", "--verbose", "--from", source_, Tree("")}, temp_);
  Chmod(tree() / "two", fs::perms::owner_all);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out,
            Tree("one/app/one.lpi") + ": written\n" + Tree("three/app/three.LPI") + ": written\n");
  EXPECT_EQ(run.err, "orva-transfer: " + Tree("two") +
                         ": cannot list this folder: Permission denied\n" +
                         "orva-transfer: 2 written, 1 failed\n");
  EXPECT_FALSE(fs::exists(tree() / "two" / "deep" / "local.properties"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliDryRunFailureTest,
    ::testing::Values(FailureCase{"NotXml",
                                  [](const fs::path& folder) {
                                    fs::copy_file(Fixture("not_xml.lpi"),
                                                  folder / "app" / "app.lpi",
                                                  fs::copy_options::overwrite_existing);
                                  }},
                      FailureCase{"ReadOnlyProjectFile",
                                  [](const fs::path& folder) {
                                    Chmod(folder / "app" / "app.lpi", fs::perms::owner_read);
                                  }},
                      FailureCase{"ReadOnlyLocalProperties",
                                  [](const fs::path& folder) {
                                    WriteBytes(folder / "local.properties", "sdk.dir=/keep\r\n");
                                    Chmod(folder / "local.properties", fs::perms::owner_read);
                                  }},
                      FailureCase{"FolderInTheLocalPropertiesPlace",
                                  [](const fs::path& folder) {
                                    fs::create_directory(folder / "local.properties");
                                  }},
                      // Permissions that only an ordinary user meets.
                      FailureCase{"DemoFolderNotWritable",
                                  [](const fs::path& folder) {
                                    Chmod(folder, fs::perms::owner_read | fs::perms::owner_exec);
                                  }},
                      FailureCase{"ProjectFolderNotWritableNorTheFile",
                                  [](const fs::path& folder) {
                                    Chmod(folder / "app" / "app.lpi", fs::perms::owner_read);
                                    Chmod(folder / "app",
                                          fs::perms::owner_read | fs::perms::owner_exec);
                                  }}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A project folder that takes no new file, with a project file the user may write: the dry run and
// the write both refuse it, naming the folder, before anything changes.
TEST_F(CliBatchTest, ProjectFolderNotWritableIsRefusedBeforeAnythingChanges) {
  const OrdinaryUser user = FindOrdinaryUser();
  if (!user.available) {
    GTEST_SKIP() << "running as root and no way to run as another user: " << user.why_not;
  }
  const fs::path folder = temp_.path() / "case";
  const std::string demo = Place("demo.lpi", "case/app/app.lpi");
  GiveTree(folder, user);
  Chmod(folder / "app", fs::perms::owner_read | fs::perms::owner_exec);
  auto run = [&](const std::string& mode) { return WriteAs(user, mode, source_, demo, temp_); };

  const Snapshot before = TakeSnapshot(folder);
  const std::string expected = "orva-transfer: " + demo + ": Unable to create file \"" + demo +
                               "\": the folder \"" + Native(folder / "app") +
                               "\" takes no new file: Permission denied\n";
  ProcessResult dry = run("--dry-run");
  EXPECT_EQ(dry.exit_code, 1);
  EXPECT_EQ(dry.err, expected);
  ProcessResult real = run("--verbose");
  EXPECT_EQ(real.exit_code, 1);
  EXPECT_EQ(real.err, expected);
  EXPECT_EQ(real.out, "");
  EXPECT_EQ(TakeSnapshot(folder), before);
}
#endif

// Each name is a demo: a project file hard-linked into two project folders is written under
// both, and each folder gets its local.properties. A link beside a file still stands for it once.
TEST_F(CliBatchTest, HardLinkedDemoIsWrittenInEachFolder) {
  const fs::path shared = temp_.path() / "pair";
  fs::create_directories(shared / "first" / "app");
  fs::create_directories(shared / "second" / "app");
  fs::copy_file(Fixture("demo.lpi"), shared / "first" / "app" / "demo.lpi");
  fs::create_hard_link(shared / "first" / "app" / "demo.lpi",
                       shared / "second" / "app" / "demo.lpi");
  ProcessResult run = Transfer({"write", "--verbose", "--from", source_, Native(shared)});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, Native(shared / "first" / "app" / "demo.lpi") + ": written\n" +
                         Native(shared / "second" / "app" / "demo.lpi") + ": written\n");
  for (const char* folder : {"first", "second"}) {
    SCOPED_TRACE(folder);
    EXPECT_EQ(ReadBytes(shared / folder / "local.properties"), kLocalProperties);
    EXPECT_NE(ReadBytes(shared / folder / "app" / "demo.lpi").find("Name=\"MinSdk\" Value=\"14\""),
              std::string::npos);
  }
}

#ifndef _WIN32
// The user's own link to a file inside the named folder, which the walk does not meet under its
// own name (it lies in a hidden folder), is a demo: its file is written through it, and
// local.properties goes one folder above the link's folder, as for any name a demo is written
// under. The same link, from a walk of its own folder only, leads out and is left out.
TEST_F(CliBatchTest, OwnLinkToAFileInsideTheTreeIsWrittenThroughIt) {
  fs::create_directories(tree() / "four" / "app");
  fs::create_symlink("../../.hidden/app/hidden.lpi", tree() / "four" / "app" / "four.lpi");
  const std::string hidden_before = ReadBytes(tree() / ".hidden" / "app" / "hidden.lpi");

  ProcessResult alone = Transfer({"write", "--from", source_, Tree("four")});
  EXPECT_EQ(alone.exit_code, 1);
  EXPECT_EQ(alone.err,
            "orva-transfer: " + Tree("four") + ": no project file (.lpi, .ctpr) in this folder\n");
  EXPECT_EQ(ReadBytes(tree() / ".hidden" / "app" / "hidden.lpi"), hidden_before);

  ProcessResult run = Transfer({"write", "--verbose", "--from", source_, Tree("")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find(Tree("four/app/four.lpi") + ": written\n"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::is_symlink(tree() / "four" / "app" / "four.lpi"));
  EXPECT_NE(
      ReadBytes(tree() / ".hidden" / "app" / "hidden.lpi").find("Name=\"MinSdk\" Value=\"14\""),
      std::string::npos);
  EXPECT_EQ(ReadBytes(tree() / "four" / "local.properties"), kLocalProperties);
  EXPECT_FALSE(fs::exists(tree() / ".hidden" / "local.properties"));
}
#endif

#ifndef _WIN32
// Near the longest name the system takes, the dry run says what the write then does: the write
// makes its new file by a name inside the held folder, never by a longer whole name, and the dry
// run checks that name.
TEST_F(CliBatchTest, DryRunAndWriteAgreeNearTheLongestName) {
  for (std::size_t length : {std::size_t{4083}, std::size_t{4095}}) {
    SCOPED_TRACE(length);
    fs::path folder = temp_.path() / ("long" + std::to_string(length));
    const std::string file = "demo.lpi";
    // Folders of up to 200 bytes each until the demo's whole name is `length` bytes long.
    while (folder.string().size() + 1 + 4 + file.size() < length) {
      const std::size_t room = length - folder.string().size() - 1 - 4 - file.size() - 1;
      folder /= std::string(std::min<std::size_t>(room, 200), 'd');
    }
    const fs::path app = folder / "app";
    fs::create_directories(app);
    fs::copy_file(Fixture("demo.lpi"), app / file);
    const std::string demo = (app / file).string();
    ASSERT_EQ(demo.size(), length);
    ProcessResult dry = Transfer({"write", "--dry-run", "--from", source_, demo});
    ProcessResult real = Transfer({"write", "--from", source_, demo});
    EXPECT_EQ(dry.exit_code, real.exit_code) << dry.err << real.err;
    EXPECT_EQ(dry.err, real.err);
    EXPECT_EQ(real.exit_code, 0) << real.err;
    // Past the longest whole name: read through its folder.
    platform::FileAt properties;
    std::string written;
    ASSERT_EQ(platform::OpenFileAt((folder / "local.properties").string(), properties), 0);
    ASSERT_EQ(platform::ReadWholeFile(properties, written), 0);
    EXPECT_EQ(written, kLocalProperties);
    EXPECT_EQ(std::distance(fs::directory_iterator(app), fs::directory_iterator()), 1);
  }
}
#endif

#ifndef _WIN32
// A target longer than the longest whole name the system takes (PATH_MAX) is reached through its
// folders, as a walk over its folder reaches it: named as a project file or as a folder, given
// whole or from the working folder, it is written, and the dry run agrees. A source of such a
// name is read so too.
TEST_F(CliBatchTest, TargetLongerThanTheLongestWholeNameIsWritten) {
  const test::FlattenedAtEnd flattened(temp_.path());
  // Folders of 200 bytes each, to past twice PATH_MAX, then the demo's own.
  std::vector<std::string> parts;
  std::string relative = "long";
  parts.push_back("long");
  while (relative.size() < 2 * PATH_MAX) {
    parts.push_back(std::string(200, static_cast<char>('a' + parts.size() % 26)));
    relative += "/" + parts.back();
  }
  std::vector<std::string> app = parts;
  app.push_back("app");
  ASSERT_TRUE(test::WriteInChain(temp_.path(), app, "demo.lpi", ReadBytes(Fixture("demo.lpi"))));
  // The long source beside the tree, in folders of the same names.
  std::vector<std::string> source_parts = parts;
  source_parts[0] = "source";
  ASSERT_TRUE(test::WriteInChain(temp_.path(), source_parts, "source.lpi", ReadBytes(source_)));
  const std::string long_source =
      temp_.File("source" + relative.substr(std::string("long").size()) + "/source.lpi");
  const std::string old_demo = ReadBytes(Fixture("demo.lpi"));
  const std::string whole = temp_.File(relative);
  ASSERT_GT(whole.size(), std::size_t{PATH_MAX});
  struct Target {
    const char* what;
    std::string name;
    std::string source;
  };
  for (const Target& target :
       {Target{"whole name", whole + "/app/demo.lpi", source_},
        Target{"relative name", relative + "/app/demo.lpi", source_},
        Target{"folder", whole, source_}, Target{"relative folder", relative, source_},
        Target{"long source", whole + "/app/demo.lpi", long_source}}) {
    SCOPED_TRACE(target.what);
    ASSERT_TRUE(test::WriteInChain(temp_.path(), app, "demo.lpi", old_demo));
    ASSERT_TRUE(test::WriteInChain(temp_.path(), parts, "local.properties", "sdk.dir=/old\r\n"));
    const std::string shown =
        target.name.ends_with(".lpi") ? target.name : target.name + "/app/demo.lpi";
    // The names are long: a failure shows the end of each message only.
    auto tail = [](const std::string& text) {
      return text.substr(text.size() - std::min<std::size_t>(text.size(), 120));
    };
    ProcessResult dry = Transfer({"write", "--dry-run", "--from", target.source, target.name});
    EXPECT_EQ(dry.exit_code, 0) << tail(dry.err);
    EXPECT_NE(dry.out.find("SdkPath"), std::string::npos) << tail(dry.out);
    ProcessResult real = Transfer({"write", "--verbose", "--from", target.source, target.name});
    EXPECT_EQ(real.exit_code, 0) << tail(real.err);
    EXPECT_TRUE(real.err.empty()) << tail(real.err);
    EXPECT_TRUE(real.out == shown + ": written\n") << tail(real.out);
    EXPECT_EQ(test::ReadInChain(temp_.path(), parts, "local.properties"), kLocalProperties);
    EXPECT_TRUE(test::ReadInChain(temp_.path(), app, "demo.lpi") != old_demo);
  }
}
#endif

#ifndef _WIN32
// A tree deeper than the open-file limit, walked under a limit far below its depth: every demo is
// written, at the bottom, half way down, and beside the deep chain, which the walk reaches after
// coming back up through folders it no longer held.
TEST_F(CliBatchTest, TreeDeeperThanTheOpenFileLimitIsWalked) {
  const test::FlattenedAtEnd flattened(temp_.path());
  constexpr int kDepth = 1100;
  constexpr int kLimit = 64;
  const std::string demo = ReadBytes(Fixture("demo.lpi"));
  std::vector<std::string> chain = {"deep", "a"};
  std::vector<std::string> app = chain;
  app.push_back("app");
  ASSERT_TRUE(test::WriteInChain(temp_.path(), app, "first.lpi", demo));
  std::vector<std::vector<std::string>> demos = {app};
  for (int level = 0; level < kDepth; ++level) {
    chain.push_back("d");
    if (level == kDepth / 2 || level == kDepth - 1) {
      app = chain;
      app.push_back("app");
      ASSERT_TRUE(test::WriteInChain(temp_.path(), app, "demo.lpi", demo));
      demos.push_back(app);
    }
  }
  // Beside the chain, after it in the walk's order.
  ASSERT_TRUE(test::WriteInChain(temp_.path(), {"deep", "b", "app"}, "last.lpi", demo));
  demos.push_back({"deep", "b", "app"});

  const ProcessResult run =
      test::RunProcess("/bin/bash",
                       {"-c", "ulimit -n " + std::to_string(kLimit) + " && exec \"$@\"", "bash",
                        ORVA_TRANSFER_EXE, "write", "--from", source_, "deep"},
                       test::Utf8Name(temp_.path()));
  EXPECT_EQ(run.exit_code, 0) << run.err.substr(0, 300);
  EXPECT_EQ(run.err.find("Too many open files"), std::string::npos) << run.err.substr(0, 300);
  for (const std::vector<std::string>& written : demos) {
    std::vector<std::string> folder(written.begin(), written.end() - 1);
    SCOPED_TRACE(written.size());
    EXPECT_EQ(test::ReadInChain(temp_.path(), folder, "local.properties"), kLocalProperties);
  }
}
#endif

TEST(ProjectFileNameTest, NamesAndFolders) {
  for (const char* name : {"a.lpi", "A.LPI", "x.Lpi", "demo.ctpr", "DEMO.CTPR", "b.cTpR", ".lpi"}) {
    EXPECT_TRUE(IsProjectFileName(name)) << name;
  }
  for (const char* name : {"a.lpk", "a.lpi.bak", "a.lps", "lpi", "a_lpi", "a.ctp", "a.ctpr~", ""}) {
    EXPECT_FALSE(IsProjectFileName(name)) << name;
  }
  for (const char* name : {"backup", "BACKUP", "BackUp", ".git", ".hidden", "."}) {
    EXPECT_TRUE(IsFolderNotEntered(name)) << name;
  }
  for (const char* name : {"backups", "my backup", "app", "a.b", ""}) {
    EXPECT_FALSE(IsFolderNotEntered(name)) << name;
  }
}

TEST_F(CliBatchTest, VersionComesFromTheBuild) {
  for (const char* option : {"--version", "-V"}) {
    ProcessResult run = Transfer({option});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "orva-transfer " ORVA_PROJECT_VERSION "\n");
    EXPECT_EQ(run.err, "");
  }
}

}  // namespace
}  // namespace orva
