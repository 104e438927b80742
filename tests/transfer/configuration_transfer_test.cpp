// Reading a configuration from a project file and writing it into a demo project, on real files:
// the saved demo and its local.properties are compared with bytes written out by hand.
#include "configuration_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>

#include "errors.h"
#include "platform/folder.h"
#include "write_plan.h"
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include "other_user.h"
#include "table_values.h"
#include "test_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

using test::TableValues;
using test::TableWith;
using test::Values;

// Every name under `folder`, to see that a failed transfer leaves no stray file.
std::vector<std::string> Listing(const fs::path& folder) {
  // Names are taken relative to the folder, so that expected lists need not know where the
  // temporary folder lies. Folders are listed as well as files, since the iterator visits both.
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    names.push_back(entry.path().lexically_relative(folder).string());
  }
  // Directory iteration has no defined order; without the sort, comparing two listings could fail
  // by chance.
  std::sort(names.begin(), names.end());
  return names;
}

// Seven different texts, none of them empty, so that an entry that was cleared, left behind or
// moved to another row shows up in a comparison.
const Values kOldValues = {"old1", "old2", "old3", "old4", "old5", "old6", "old7"};

// What source.lpi holds in its seven places.
const Values kSourceValues = {
    "Ant",
    R"(C:\android\android-ndk-r10e\)",
    "C:\\Users\\\xC5\x81ukasz\\android sdk\\",
    R"(..\libs\arm64-v8a\libcontrols.so)",
    R"(C:\android\ndk\lib;D:\x=y\lib)",
    "aarch64",
    "-Xd\n-dDEBUG=1 'x' <&>",
};

// A temporary folder holding project/NAME, so that local.properties lands in the folder itself.
class TransferTest : public ::testing::Test {
 protected:
  // The project file needs a folder of its own because local.properties is written one level above
  // it: for project/AppDemo1.lpi the name is project/../local.properties, which is inside temp_
  // and goes nowhere else.
  void SetUp() override { fs::create_directory(temp_.path() / "project"); }
  // Copies a fixture under a new name and returns the full name of the copy. copy_file without
  // options throws when the target exists, so a test can use each name only once.
  std::string Place(const std::string& fixture, const std::string& name) const {
    fs::copy_file(Fixture(fixture), temp_.path() / "project" / name);
    return temp_.File("project/" + name);
  }
  fs::path Properties() const { return temp_.path() / "local.properties"; }
  TempDir temp_;
};

// ---------------------------------------------------------------------------------------------
// Reading

TEST_F(TransferTest, ReadsEveryPlaceOfAProject) {
  // Starting from a filled table proves that each of the seven entries was really replaced by the
  // read, and not just found empty.
  ConfigurationTable table = TableWith(kOldValues);
  EXPECT_TRUE(ReadConfiguration(Place("source.lpi", "source.lpi"), table));
  EXPECT_EQ(TableValues(table), kSourceValues);
}

TEST_F(TransferTest, ReadingAFileWithoutPlacesEmptiesTheTable) {
  ConfigurationTable table = TableWith(kOldValues);
  // A file that parses but has none of the places is still a successful read. A missing place
  // reads as an empty value and does not keep the old one; ReadSourceConfiguration refuses this
  // same fixture.
  EXPECT_TRUE(ReadConfiguration(Place("no_places.xml", "x.xml"), table));
  EXPECT_EQ(TableValues(table), Values{});
}

// A name that leads to no project file. Reading and writing both answer such a name with false
// instead of an exception, and the two tests below run over the same names.
struct NothingCase {
  const char* name;
  // Failures name the case instead of dumping its bytes.
  friend void PrintTo(const NothingCase& c, std::ostream* os) { *os << c.name; }
  std::string file;  // inside the temporary folder; "" for the empty name
};

class NothingHappensTest : public TransferTest, public ::testing::WithParamInterface<NothingCase> {
 protected:
  std::string Name() const {
    // The empty name is handed on as it is, since anything joined to the temporary folder would no
    // longer be empty.
    if (GetParam().file.empty()) return "";
    return temp_.File(GetParam().file);
  }
};

TEST_P(NothingHappensTest, ReadingLeavesTheTable) {
  ConfigurationTable table = TableWith(kOldValues);
  EXPECT_FALSE(ReadConfiguration(Name(), table));
  EXPECT_EQ(TableValues(table), kOldValues);
}

TEST_P(NothingHappensTest, WritingTouchesNoFile) {
  EXPECT_FALSE(WriteConfiguration(Name(), TableWith(kOldValues)));
  EXPECT_FALSE(fs::exists(Properties()));
  // Properties() is where a write for project/missing.lpi would put the file. This second check
  // covers the folder beside the project file, in case the step up to the parent were left out.
  EXPECT_FALSE(fs::exists(temp_.path() / "project" / "local.properties"));
}

INSTANTIATE_TEST_SUITE_P(Names, NothingHappensTest,
                         ::testing::Values(NothingCase{"EmptyName", ""},
                                           NothingCase{"MissingFile", "project/missing.lpi"},
                                           NothingCase{"FolderName", "project"}),
                         [](const ::testing::TestParamInfo<NothingCase>& info) {
                           return std::string(info.param.name);
                         });

// A source for the companion: which places it holds beside its values; a file holding none is
// refused, and names that are no file are nothing, both with the table as it was.
TEST_F(TransferTest, SourceGivesItsHeldPlaces) {
  ConfigurationTable table = TableWith(kOldValues);
  std::optional<HeldPlaces> held =
      ReadSourceConfiguration(Place("source.lpi", "source.lpi"), table);
  ASSERT_TRUE(held);
  // rows has one flag per entry in table order, indexed like the values, so a full project must
  // give the same flags as HeldPlaces::All().
  EXPECT_EQ(held->rows, HeldPlaces::All().rows);
  EXPECT_EQ(TableValues(table), kSourceValues);

  const std::string partial = temp_.File("project/partial.lpi");
  // CustomOptions is present with an empty Value, while most other places are absent altogether.
  // Both read as "", so only the flags can tell a held empty value from a missing one.
  WriteBytes(partial,
             "<CONFIG><CompilerOptions><Other><CustomOptions Value=\"\"/></Other>"
             "<Target><Filename Value=\"a.so\"/></Target></CompilerOptions></CONFIG>");
  table = TableWith(kOldValues);
  held = ReadSourceConfiguration(partial, table);
  ASSERT_TRUE(held);
  // Index 3 is Filename, in row 4, and index 6 is CustomOptions, in row 7. The second flag is true
  // although its value is empty, because the attribute is there.
  EXPECT_EQ(held->rows,
            (std::array<bool, kEntryCount>{false, false, false, true, false, false, true}));
  EXPECT_EQ(TableValues(table), (Values{"", "", "", "a.so", "", "", ""}));

  // An element without the attribute its place needs holds no value.
  const std::string too_short = temp_.File("project/too_short.lpi");
  WriteBytes(too_short,
             "<CONFIG><CompilerOptions><Target><Filename/></Target></CompilerOptions>"
             "</CONFIG>");
  // A source without a single held place is an error here, and it must be raised before the table
  // is touched. The table is refilled on each round so that one round cannot hide the damage of
  // another.
  for (const std::string& refused : {Place("no_places.xml", "x.xml"), too_short}) {
    SCOPED_TRACE(refused);
    table = TableWith(kOldValues);
    EXPECT_THROW(ReadSourceConfiguration(refused, table), NoPlacesError);
    EXPECT_EQ(TableValues(table), kOldValues);
  }
  // These are the same three kinds of name as in NothingCase. The result is an empty optional and
  // no exception, which keeps "no file chosen" apart from "a file that is no use as a source".
  for (const std::string& nothing :
       {std::string(), temp_.File("project/missing.lpi"), temp_.File("project")}) {
    table = TableWith(kOldValues);
    EXPECT_FALSE(ReadSourceConfiguration(nothing, table)) << nothing;
    EXPECT_EQ(TableValues(table), kOldValues);
  }
}

TEST_F(TransferTest, FailingLoadKeepsTheTable) {
  ConfigurationTable table = TableWith(kOldValues);
  // The parse error has to come before any value reaches the table, otherwise a failed load would
  // leave a mix of old and new entries.
  EXPECT_THROW(ReadConfiguration(Place("not_xml.lpi", "not_xml.lpi"), table), Error);
  EXPECT_EQ(TableValues(table), kOldValues);
}

TEST_F(TransferTest, UnreadableFileKeepsTheTable) {
  std::string name = Place("source.lpi", "source.lpi");
  // Root may read a file whatever its permission bits say, so the failure can only be seen by an
  // ordinary user. When the helper returns true, the rest of the test is not repeated in this
  // process.
  if (test::RunRestAsOrdinaryUser({temp_.path()})) return;
  fs::permissions(name, fs::perms::none);
  ConfigurationTable table = TableWith(kOldValues);
  EXPECT_THROW(ReadConfiguration(name, table), FileOpenError);
  EXPECT_EQ(TableValues(table), kOldValues);
}

// ---------------------------------------------------------------------------------------------
// Writing

// demo.lpi after the values of source.lpi were written into it and it was saved.
const char kDemoWithSourceValues[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<CONFIG>\r\n"
    "  <ProjectOptions>\r\n"
    "    <Version Value=\"11\"/>\r\n"
    "    <General>\r\n"
    "      <Title Value=\"AppDemo1\"/>\r\n"
    "    </General>\r\n"
    "    <CustomData Count=\"7\">\r\n"
    "      <Item0 Name=\"Package\" Value=\"org.orva.appdemo1\"/>\r\n"
    "      <Item1 Name=\"BuildSystem\" Value=\"Ant\"/>\r\n"
    "      <Item2 Name=\"MinSdk\" Value=\"14\"/>\r\n"
    "      <Item3 Name=\"NdkPath\" Value=\"C:\\android\\android-ndk-r10e\\\"/>\r\n"
    "      <Item4 Name=\"SdkPath\" Value=\"C:\\Users\\\xC5\x81ukasz\\android sdk\\\"/>\r\n"
    "      <Item5 Name=\"Support\" Value=\"False\"/>\r\n"
    "      <Item6 Name=\"TargetApi\" Value=\"android-21\"/>\r\n"
    "    </CustomData>\r\n"
    "  </ProjectOptions>\r\n"
    "  <CompilerOptions>\r\n"
    "    <Version Value=\"11\"/>\r\n"
    "    <Target>\r\n"
    "      <Filename Value=\"..\\libs\\arm64-v8a\\libcontrols.so\"/>\r\n"
    "    </Target>\r\n"
    "    <SearchPaths>\r\n"
    "      <Libraries Value=\"C:\\android\\ndk\\lib;D:\\x=y\\lib\"/>\r\n"
    "    </SearchPaths>\r\n"
    "    <CodeGeneration>\r\n"
    "      <TargetCPU Value=\"aarch64\"/>\r\n"
    "      <TargetOS Value=\"android\"/>\r\n"
    "    </CodeGeneration>\r\n"
    "    <Other>\r\n"
    "      <CustomOptions Value=\"-Xd&#xA;-dDEBUG=1 &apos;x&apos; &lt;&amp;>\"/>\r\n"
    "    </Other>\r\n"
    "  </CompilerOptions>\r\n"
    "</CONFIG>\r\n";

// In a properties file a backslash starts an escape and a colon can end a key, so both are written
// with a backslash before them: C:\android becomes C\:\\android. The UTF-8 bytes of the user name
// stay as they are. The sdk.dir line comes first, although NdkPath stands before SdkPath in the
// table.
const char kPropertiesWithSourceValues[] =
    "sdk.dir=C\\:\\\\Users\\\\\xC5\x81ukasz\\\\android sdk\\\\\r\n"
    "ndk.dir=C\\:\\\\android\\\\android-ndk-r10e\\\\\r\n";

// The lines of a text, each with its line end.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    // When no line feed is left, find returns npos; min turns that into the last index, so the
    // rest of the text becomes the final line. For "a\nb" the first end is 2, giving "a\n", and
    // the second is min(npos, 2) + 1 = 3, giving "b". An empty text never enters the loop, so
    // size() - 1 cannot wrap around.
    const std::size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
    lines.push_back(text.substr(at, end - at));
    at = end;
  }
  return lines;
}

// The demo keeps its line ends, LF or CR LF: only the lines of the nine places differ.
class WriteKeepsLineEndsTest : public TransferTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WriteKeepsLineEndsTest, ReadFromOneProjectAndWriteIntoADemo) {
  const bool crlf = GetParam();
  ConfigurationTable table;
  ASSERT_TRUE(ReadConfiguration(Place("source.lpi", "source.lpi"), table));
  // This folder also lies directly in the temporary folder, so Properties() names the right
  // local.properties here too.
  fs::create_directory(temp_.path() / "AppDemo1");
  const std::string demo = temp_.File("AppDemo1/AppDemo1.lpi");
  // The fixture is brought to one kind of line end first, so the result does not depend on how the
  // fixture was checked out.
  const std::string old = crlf ? test::WithCrLf(ReadBytes(Fixture("demo.lpi")))
                               : test::WithLf(ReadBytes(Fixture("demo.lpi")));
  WriteBytes(demo, old);

  EXPECT_TRUE(WriteConfiguration(demo, table));
  const std::string saved = ReadBytes(demo);
  EXPECT_EQ(saved, crlf ? kDemoWithSourceValues : test::WithLf(kDemoWithSourceValues));
  const std::vector<std::string> old_lines = Lines(old);
  const std::vector<std::string> new_lines = Lines(saved);
  // Must hold before the loop below, which uses one index for both lists.
  ASSERT_EQ(new_lines.size(), old_lines.size());
  std::size_t changed = 0;
  // The comparison gives a bool, which adds 1 for each line that differs and 0 otherwise.
  for (std::size_t i = 0; i < old_lines.size(); ++i) changed += old_lines[i] != new_lines[i];
  // Nine lines are the seven table values plus MinSdk and Support, which follow from the build
  // system: "Ant" gives 14 and False, while the empty build system in the corpus test gives 18 and
  // True.
  EXPECT_EQ(changed, 9u);
  // A newly made local.properties has CR LF line ends in both runs, also when the demo itself is
  // saved with LF.
  EXPECT_EQ(ReadBytes(Properties()), kPropertiesWithSourceValues);
  // Writing never changes the table.
  EXPECT_EQ(TableValues(table), kSourceValues);
}

INSTANTIATE_TEST_SUITE_P(LineEnds, WriteKeepsLineEndsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "CrLf" : "Lf");
                         });

// A demo with mixed line ends is saved with CR LF throughout.
TEST_F(TransferTest, MixedLineEndsBecomeCrLf) {
  const std::string demo = temp_.File("project/AppDemo1.lpi");
  std::string old = ReadBytes(Fixture("demo.lpi"));
  // Puts a CR before the first line feed only, so one line ends in CR LF and the others in LF.
  // That single line is enough to make the whole saved file CR LF.
  old.insert(old.find('\n'), "\r");
  WriteBytes(demo, old);
  EXPECT_TRUE(WriteConfiguration(demo, TableWith(kSourceValues)));
  EXPECT_EQ(ReadBytes(demo), kDemoWithSourceValues);
}

// A real IDE project has the four compiler options but no Android items: the demo gets empty
// build system and paths, the non-Ant MinSdk, and a local.properties with empty paths.
TEST_F(TransferTest, RealProjectFromTheCorpus) {
  const fs::path real = fs::path(ORVA_CORPUS_DIR) / "other-forms" /
                        "svn2github__lazarus-ccr__components__lazautoupdate__latest_stable__"
                        "trayicon__trayupdater.lpi";
  // The corpus is optional, so the test is skipped, not failed, on a machine that does not have
  // it.
  if (!fs::exists(real)) GTEST_SKIP() << "corpus not present: " << real;
  ConfigurationTable table = TableWith(kOldValues);
  ASSERT_TRUE(ReadConfiguration(real.string(), table));
  // The first three entries were "old1" to "old3" before the read, so their empty values show that
  // missing items clear the table. The two library paths stay one value, joined by the semicolon
  // from the file.
  EXPECT_EQ(TableValues(table),
            (Values{"", "", "", R"(compiled\win32\lautraynotifywin32)",
                    R"(C:\codetyphon\linux\i386-linux\;C:\codetyphon\linux\x86_64-linux\)", "i386",
                    "-FcUTF8"}));

  const std::string demo = Place("demo.lpi", "AppDemo1.lpi");
  WriteBytes(demo, test::WithCrLf(ReadBytes(demo)));  // a demo as the IDE saves it on Windows
  EXPECT_TRUE(WriteConfiguration(demo, table));
  // Each empty value is written into its item as Value="", and no item is removed, so Count stays
  // 7. Since the build system is not "Ant", Support becomes True along with the higher MinSdk.
  EXPECT_EQ(ReadBytes(demo),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<CONFIG>\r\n"
            "  <ProjectOptions>\r\n"
            "    <Version Value=\"11\"/>\r\n"
            "    <General>\r\n"
            "      <Title Value=\"AppDemo1\"/>\r\n"
            "    </General>\r\n"
            "    <CustomData Count=\"7\">\r\n"
            "      <Item0 Name=\"Package\" Value=\"org.orva.appdemo1\"/>\r\n"
            "      <Item1 Name=\"BuildSystem\" Value=\"\"/>\r\n"
            "      <Item2 Name=\"MinSdk\" Value=\"18\"/>\r\n"
            "      <Item3 Name=\"NdkPath\" Value=\"\"/>\r\n"
            "      <Item4 Name=\"SdkPath\" Value=\"\"/>\r\n"
            "      <Item5 Name=\"Support\" Value=\"True\"/>\r\n"
            "      <Item6 Name=\"TargetApi\" Value=\"android-21\"/>\r\n"
            "    </CustomData>\r\n"
            "  </ProjectOptions>\r\n"
            "  <CompilerOptions>\r\n"
            "    <Version Value=\"11\"/>\r\n"
            "    <Target>\r\n"
            "      <Filename Value=\"compiled\\win32\\lautraynotifywin32\"/>\r\n"
            "    </Target>\r\n"
            "    <SearchPaths>\r\n"
            "      <Libraries Value=\"C:\\codetyphon\\linux\\i386-linux\\;"
            "C:\\codetyphon\\linux\\x86_64-linux\\\"/>\r\n"
            "    </SearchPaths>\r\n"
            "    <CodeGeneration>\r\n"
            "      <TargetCPU Value=\"i386\"/>\r\n"
            "      <TargetOS Value=\"android\"/>\r\n"
            "    </CodeGeneration>\r\n"
            "    <Other>\r\n"
            "      <CustomOptions Value=\"-FcUTF8\"/>\r\n"
            "    </Other>\r\n"
            "  </CompilerOptions>\r\n"
            "</CONFIG>\r\n");
  // Both keys are written even when they have no value. Each line is 10 characters long, 8 for the
  // key with its equals sign and 2 for the line end, which makes the 20 given as the length.
  EXPECT_EQ(ReadBytes(Properties()), std::string("sdk.dir=\r\nndk.dir=\r\n", 20));
}

TEST_F(TransferTest, DemoWithoutPlacesIsStillSavedInTheSavedForm) {
  const std::string demo = Place("no_places.xml", "demo.xml");
  // Finding no place to fill is not an error when writing: the call still returns true, and the
  // file is loaded and saved again.
  EXPECT_TRUE(WriteConfiguration(demo, TableWith(kSourceValues)));
  // In the saved form, with the file's own LF line ends.
  EXPECT_EQ(ReadBytes(demo),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<project>\n"
            "  <name value=\"x\"/>\n"
            "  <empty/>\n"
            "</project>\n");
  // The content comes from the table alone, so it is complete even though the demo had no item for
  // the paths.
  EXPECT_EQ(ReadBytes(Properties()), kPropertiesWithSourceValues);
}

// local.properties cannot be written: the error stops the transfer before the demo is saved.
struct RefusedCase {
  const char* name;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
  bool folder;  // a folder named local.properties, else a read-only file
};

class RefusedPropertiesTest : public TransferTest,
                              public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPropertiesTest, AccessDeniedAndNothingChanged) {
  const std::string demo = Place("demo.lpi", "AppDemo1.lpi");
  const std::string demo_bytes = ReadBytes(demo);
  const std::string old = "sdk.dir=/old\r\nndk.dir=/old\r\n# kept\r\n";
  // Either obstacle stands exactly where local.properties should go, while the rest of the
  // temporary folder stays as it was. The folder case has no old bytes to compare, so it only
  // checks that the folder is still there.
  if (GetParam().folder) {
    fs::create_directory(Properties());
  } else {
    WriteBytes(Properties(), old);
    // Only the file is read-only and its folder is not. On POSIX systems a rename could still put
    // a new file over it, so the refusal has to come from the state of the file itself.
    fs::permissions(Properties(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  try {
    WriteConfiguration(demo, TableWith(kSourceValues));
    // Reached only when nothing was thrown. It records a failure without ending the test, so the
    // checks on the files below still run.
    ADD_FAILURE() << "no error";
  } catch (const InOutError& error) {
    EXPECT_EQ(error.Code(), InOutErrorCode::kAccessDenied);
    EXPECT_STREQ(error.what(), "Access denied");
  }
  // The demo is writable and its save would have worked. Unchanged bytes therefore show that the
  // save is not completed until local.properties has gone through.
  EXPECT_EQ(ReadBytes(demo), demo_bytes);
  // The staged save was dropped with its new file.
  EXPECT_EQ(Listing(temp_.path() / "project"), std::vector<std::string>{"AppDemo1.lpi"});
  if (GetParam().folder) {
    EXPECT_TRUE(fs::is_directory(Properties()));
  } else {
    EXPECT_EQ(ReadBytes(Properties()), old);
  }
}

INSTANTIATE_TEST_SUITE_P(Refusals, RefusedPropertiesTest,
                         ::testing::Values(RefusedCase{"ReadOnlyFile", false},
                                           RefusedCase{"FolderOfThatName", true}),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                           return std::string(info.param.name);
                         });

// An existing local.properties keeps its other lines through the whole transfer, and the
// project file is saved as ever.
TEST_F(TransferTest, LocalPropertiesKeepsItsOtherLines) {
  const std::string demo = Place("demo.lpi", "AppDemo1.lpi");
  WriteBytes(Properties(), "# signing\r\nstorePassword=s3cret\r\nsdk.dir=/old\r\ncmake.dir=/c\r\n");
  EXPECT_TRUE(WriteConfiguration(demo, TableWith(kSourceValues)));
  // The sdk.dir line is replaced where it stands, between lines the transfer does not own. There
  // was no ndk.dir line, so one is added at the end. Comments and foreign keys keep their bytes
  // and their order.
  EXPECT_EQ(ReadBytes(Properties()),
            "# signing\r\nstorePassword=s3cret\r\n"
            "sdk.dir=C\\:\\\\Users\\\\\xC5\x81ukasz\\\\android sdk\\\\\r\n"
            "cmake.dir=/c\r\n"
            "ndk.dir=C\\:\\\\android\\\\android-ndk-r10e\\\\\r\n");
  // Each file follows its own line ends: the demo stays LF although local.properties beside it
  // uses CR LF.
  EXPECT_EQ(ReadBytes(demo), test::WithLf(kDemoWithSourceValues));
}

#ifndef _WIN32
// The window saves both files on every write, also when their bytes stay as they are: only the
// companion leaves unchanged files alone.
TEST_F(TransferTest, WindowsWriteReplacesUnchangedFilesToo) {
  const std::string demo = Place("demo.lpi", "AppDemo1.lpi");
  // The first write brings both files into their final form, so that the second one, with the same
  // values, has nothing left to change in their bytes.
  ASSERT_TRUE(WriteConfiguration(demo, TableWith(kSourceValues)));
  const std::string demo_bytes = ReadBytes(demo);
  const std::string properties_bytes = ReadBytes(Properties());
  struct stat demo_before;
  struct stat properties_before;
  ASSERT_EQ(::stat(demo.c_str(), &demo_before), 0);
  ASSERT_EQ(::stat(Properties().c_str(), &properties_before), 0);
  ASSERT_TRUE(WriteConfiguration(demo, TableWith(kSourceValues)));
  struct stat now;
  ASSERT_EQ(::stat(demo.c_str(), &now), 0);
  // A save puts a new file in the place of the old one, which shows as a new inode number. Writing
  // into the existing file would keep the number, and so would leaving the file alone.
  EXPECT_NE(now.st_ino, demo_before.st_ino);
  ASSERT_EQ(::stat(Properties().c_str(), &now), 0);
  EXPECT_NE(now.st_ino, properties_before.st_ino);
  EXPECT_EQ(ReadBytes(demo), demo_bytes);
  EXPECT_EQ(ReadBytes(Properties()), properties_bytes);
}
#endif

// The plan names each backup it makes, after every check: the project file's, then an existing
// local.properties'; one that cannot be made stops the write with nothing changed, not even an
// older backup of the file before it.
TEST_F(TransferTest, PlanNamesEachBackupAndOneRefusedStopsTheWrite) {
  const std::string demo = Place("demo.lpi", "AppDemo1.lpi");
  const std::string demo_bytes = ReadBytes(demo);
  WriteRules rules;
  // With simple backups the name of the backup is the name of the file with "~" added, and an
  // older backup of that name is overwritten.
  rules.backups.control = BackupControl::kSimple;
  {
    const WritePlan plan =
        PlanWrite(OpenDemoFiles(demo), TableWith(kSourceValues), PlanUse::kShow, rules);
    // There is nothing to back up for a file that does not exist yet, so only the demo is listed
    // before the first write.
    ASSERT_EQ(plan.backups.size(), 1u) << "no local.properties was there";
    EXPECT_EQ(plan.backups[0].MessageName(), demo + "~");
  }
  // The demo is opened afresh for each plan or write, so each one starts from the bytes that are
  // on disk at that moment.
  EXPECT_TRUE(WriteConfiguration(OpenDemoFiles(demo), TableWith(kSourceValues), rules));
  EXPECT_EQ(ReadBytes(demo + "~"), demo_bytes);

  const std::string properties_bytes = ReadBytes(Properties());
  // Puts the demo back and plants a backup with a text of its own. If the write made the demo's
  // backup before noticing that the other one is impossible, "older" would be replaced by the
  // demo's bytes.
  WriteBytes(demo, demo_bytes);
  WriteBytes(demo + "~", "older");
  // kOldValues differ from the values already in local.properties, so any write that slipped
  // through would show in the comparison of its bytes.
  const WritePlan plan =
      PlanWrite(OpenDemoFiles(demo), TableWith(kOldValues), PlanUse::kShow, rules);
  // The names the write uses, which on Windows have its own separators.
  const std::string properties_name =
      test::Utf8Name(test::Utf8Path(temp_.File("project/../local.properties")).make_preferred());
  ASSERT_EQ(plan.backups.size(), 2u);
  EXPECT_EQ(plan.backups[0].MessageName(), demo + "~");
  // The name is built from the folder of the demo with ".." and is not shortened, so the plan
  // shows project/../local.properties~ and not the plain path.
  EXPECT_EQ(plan.backups[1].MessageName(), properties_name + "~");
  // A folder under the backup's name cannot be replaced by a file. That makes the second backup
  // fail while the first one would still be possible.
  fs::create_directory(test::Utf8Path(temp_.File("local.properties~")));
  EXPECT_THROW(WriteConfiguration(OpenDemoFiles(demo), TableWith(kOldValues), rules),
               BackupFileError);
  EXPECT_EQ(ReadBytes(demo), demo_bytes);
  EXPECT_EQ(ReadBytes(Properties()), properties_bytes);
  EXPECT_EQ(ReadBytes(demo + "~"), "older");
  // The listing may hold the demo and its older backup only; a staged file left behind by the
  // stopped write would appear here.
  EXPECT_EQ(Listing(temp_.path() / "project"),
            (std::vector<std::string>{"AppDemo1.lpi", "AppDemo1.lpi~"}));
}

#ifndef _WIN32
// An existing local.properties that cannot be read is not replaced, as its other lines would be
// lost: the write fails naming the file, and neither file changes.
struct UnreadableCase {
  const char* name;
  friend void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }
  std::string reason;
};

class UnreadablePropertiesTest : public TransferTest,
                                 public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadablePropertiesTest, WriteFailsNamingTheFileAndChangesNothing) {
  const std::string demo = Place("demo.lpi", "AppDemo1.lpi");
  const std::string demo_bytes = ReadBytes(demo);
  const std::string name = GetParam().name;
  std::string properties_bytes;
  if (name == "Pipe") {
    // Opening a pipe for reading normally waits for a writer, and none ever comes here. The write
    // has to recognise the pipe without such a wait, or the test would hang.
    ASSERT_EQ(::mkfifo(Properties().c_str(), 0644), 0);
  } else if (name == "LargerThanTheLimit") {
    WriteBytes(Properties(), "sdk.dir=/old\n");
    // One byte over the limit is the smallest size that must be refused.
    fs::resize_file(Properties(), platform::kMaxReadSize + 1);  // sparse: no disk space taken
  } else {
    // Root can read files without read permission, so this case needs a second user, and only root
    // can switch to one.
    if (!test::RunningAsRoot()) GTEST_SKIP() << "switching users needs root";
    properties_bytes = "sdk.dir=/old\nother=1\n";
    WriteBytes(Properties(), properties_bytes);
    // The victim gets both files and both folders, so the missing read permission is the only
    // thing in the way of the transfer.
    for (const fs::path& file : {fs::path(demo), Properties()}) {
      ASSERT_EQ(::chown(file.c_str(), test::kVictim, test::kVictim), 0);
    }
    ASSERT_EQ(::chown((temp_.path() / "project").c_str(), test::kVictim, test::kVictim), 0);
    ASSERT_EQ(::chown(temp_.path().c_str(), test::kVictim, test::kVictim), 0);
    // The owner may write the file but not read it. Replacing it would therefore be possible, and
    // would lose the line "other=1".
    ASSERT_EQ(::chmod(Properties().c_str(), 0200), 0);
  }
  // file_size is only dependable for a regular file, so the pipe gets 0 here and is checked by its
  // type later.
  const auto size_before = fs::is_regular_file(Properties()) ? fs::file_size(Properties()) : 0;

  std::string message;
  // Returns 0 when the expected error came and 1 when the write went through. The message travels
  // in a file, which works whether the lambda runs here directly or as the other user.
  auto write = [&] {
    try {
      WriteConfiguration(demo, TableWith(kSourceValues));
      return 1;
    } catch (const FileOpenError& error) {
      WriteBytes(temp_.path() / "project" / ".message", error.what());
      return 0;
    }
  };
  // Only the permission case needs the other user; the pipe and the large file are refused whoever
  // asks.
  const int result = name == "NoReadPermission" ? test::RunAs(test::kVictim, write) : write();
  ASSERT_EQ(result, 0) << "no FileOpenError";
  message = ReadBytes(temp_.path() / "project" / ".message");
  // Removed before the listings below, which would otherwise count the test's own file as a stray
  // one.
  fs::remove(temp_.path() / "project" / ".message");
  // The message gives the name as the transfer builds it, with "project/.." still in it, followed
  // by the reason of the case.
  EXPECT_EQ(message, "Unable to open file \"" + temp_.File("project/../local.properties") +
                         "\": " + GetParam().reason);
  EXPECT_EQ(ReadBytes(demo), demo_bytes);
  EXPECT_EQ(Listing(temp_.path() / "project"), std::vector<std::string>{"AppDemo1.lpi"});
  if (name == "Pipe") {
    EXPECT_TRUE(fs::is_fifo(Properties()));
  } else {
    EXPECT_EQ(fs::file_size(Properties()), size_before);
    // Only the permission case fills properties_bytes. The large file is compared by size alone,
    // which avoids reading it whole.
    if (!properties_bytes.empty()) {
      ASSERT_EQ(::chmod(Properties().c_str(), 0600), 0);
      EXPECT_EQ(ReadBytes(Properties()), properties_bytes);
    }
  }
  EXPECT_EQ(Listing(temp_.path()),
            (std::vector<std::string>{"local.properties", "project", "project/AppDemo1.lpi"}));
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadablePropertiesTest,
                         ::testing::Values(UnreadableCase{"Pipe", "not a regular file"},
                                           UnreadableCase{"LargerThanTheLimit", "File too large"},
                                           UnreadableCase{"NoReadPermission", "Permission denied"}),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

TEST_F(TransferTest, FailingLoadWritesNothing) {
  const std::string demo = Place("not_xml.lpi", "AppDemo1.lpi");
  // The demo is loaded before anything is written, so a parse error leaves both the broken file
  // and the missing local.properties as they are.
  EXPECT_THROW(WriteConfiguration(demo, TableWith(kSourceValues)), XmlReadError);
  EXPECT_EQ(ReadBytes(demo), ReadBytes(Fixture("not_xml.lpi")));
  EXPECT_FALSE(fs::exists(Properties()));
}

// A save that must fail fails before local.properties is touched: the demo and the old
// local.properties (or its absence) both stay as they were, and nothing is left beside either.
class FailingSaveTest : public TransferTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FailingSaveTest, FailsBeforeLocalPropertiesChanges) {
  const bool old_properties = GetParam();
  const std::string demo = Place("demo.lpi", "AppDemo1.lpi");
  const std::string demo_bytes = ReadBytes(demo);
  // Only the demo is read-only, and its folder still takes new files. The refusal must therefore
  // come from the demo's own permissions, early enough that local.properties is not touched.
  fs::permissions(demo, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string old = "sdk.dir=/old\r\nndk.dir=/old\r\n";
  if (old_properties) WriteBytes(Properties(), old);
  // Taken after the preparation, so it includes the old local.properties when there is one, and
  // the same comparison serves both runs.
  const std::vector<std::string> before = Listing(temp_.path());
  try {
    WriteConfiguration(demo, TableWith(kSourceValues));
    ADD_FAILURE() << "no error";
  } catch (const FileCreateError& error) {
    // rfind with position 0 can only match at the start, so a result of 0 means the message begins
    // with this text. The system's reason follows it and is left open, as its wording differs
    // between platforms.
    EXPECT_EQ(std::string(error.what()).rfind("Unable to create file \"" + demo + "\": ", 0), 0u)
        << error.what();
  }
  EXPECT_EQ(ReadBytes(demo), demo_bytes);
  if (old_properties) {
    EXPECT_EQ(ReadBytes(Properties()), old);
  } else {
    EXPECT_FALSE(fs::exists(Properties()));
  }
  EXPECT_EQ(Listing(temp_.path()), before);
}

INSTANTIATE_TEST_SUITE_P(ReadOnlyDemo, FailingSaveTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "OldLocalProperties"
                                                         : "NoLocalProperties");
                         });

#ifndef _WIN32
// The transfer as an ordinary user beside other users, in a shared sticky folder like /tmp.
class SharedTransferTest : public TransferTest {
 protected:
  // A skip in SetUp returns at once and keeps the test body from running, so nothing below has to
  // ask for root again.
  void SetUp() override {
    if (!test::RunningAsRoot()) GTEST_SKIP() << "switching users needs root";
    TransferTest::SetUp();
    // With the sticky bit, everyone may create files in the folder, but an entry can be renamed or
    // removed only by its owner, the folder's owner or root. The project folder goes to the
    // victim, who can then save the demo there.
    ASSERT_EQ(::chmod(temp_.path().c_str(), 01777), 0);
    ASSERT_EQ(::chown((temp_.path() / "project").c_str(), test::kVictim, test::kVictim), 0);
  }
  // The copy is made as root and would belong to root, so it is handed to the victim, who must be
  // able to save it.
  std::string PlaceOwn(const std::string& fixture, const std::string& name) {
    const std::string file = Place(fixture, name);
    EXPECT_EQ(::chown(file.c_str(), test::kVictim, test::kVictim), 0);
    return file;
  }
  // Runs the transfer as the victim; the error's message, or "" when it succeeded.
  std::string WriteAsVictim(const std::string& demo) {
    // The message gets a folder of its own, because a file in temp_ would show up in the listings
    // that the tests compare.
    TempDir message_folder;
    const fs::path message = message_folder.path() / "message";
    // Created here and then given to the victim, who may enter the 0755 folder but cannot create a
    // file in it.
    WriteBytes(message, "");
    EXPECT_EQ(::chown(message.c_str(), test::kVictim, test::kVictim), 0);
    EXPECT_EQ(::chmod(message_folder.path().c_str(), 0755), 0);
    const int result = test::RunAs(test::kVictim, [&] {
      try {
        // The lambda has to hand back an int, so the outcome becomes 0, 1 or 2, and an error
        // leaves its text in the message file. The tests compare that text.
        return WriteConfiguration(demo, TableWith(kSourceValues)) ? 0 : 1;
      } catch (const Error& error) {
        WriteBytes(message, error.what());
        return 2;
      }
    });
    EXPECT_NE(result, -1);
    return ReadBytes(message);
  }
};

// Another user's link in place of local.properties, pointing at one of the victim's files: the
// transfer fails naming the link's owner, and neither file changes.
TEST_F(SharedTransferTest, PlantedLocalPropertiesLinkRefused) {
  const std::string demo = PlaceOwn("demo.lpi", "AppDemo1.lpi");
  const std::string demo_bytes = ReadBytes(demo);
  const std::string victims_file = temp_.File("project/notes.txt");
  WriteBytes(victims_file, "mine");
  ASSERT_EQ(::chown(victims_file.c_str(), test::kVictim, test::kVictim), 0);
  fs::create_symlink(victims_file, Properties());
  // lchown changes the owner of the link itself. Plain chown would follow the link and give away
  // the victim's notes.txt instead.
  ASSERT_EQ(::lchown(Properties().c_str(), test::kIntruder, test::kIntruder), 0);
  // Taken once the link is in place, so the comparison at the end shows that the link is still
  // there and that no staged file was left.
  const std::vector<std::string> before = Listing(temp_.path());

  // The whole message is compared: it names the uid that owns the link, not the owner of the file
  // the link points to.
  EXPECT_EQ(WriteAsVictim(demo),
            "another user's link (uid " + std::to_string(test::kIntruder) + ")");
  EXPECT_EQ(ReadBytes(victims_file), "mine");
  EXPECT_EQ(ReadBytes(demo), demo_bytes);
  EXPECT_TRUE(fs::is_symlink(Properties()));
  EXPECT_EQ(Listing(temp_.path()), before);
}

// The demo's folder takes no new file, though the demo itself may be written: the transfer fails
// before anything changes, naming the folder, and local.properties is not written.
TEST_F(SharedTransferTest, DemoInReadOnlyFolderRefusedBeforeAnythingChanges) {
  const std::string demo = PlaceOwn("demo.lpi", "AppDemo1.lpi");
  const std::string demo_bytes = ReadBytes(demo);
  // The folder may be read and entered, but no new file can be made in it. A save needs a new file
  // beside the demo, so owning a writable demo is not enough.
  ASSERT_EQ(::chmod((temp_.path() / "project").c_str(), 0555), 0);
  EXPECT_EQ(WriteAsVictim(demo), "Unable to create file \"" + demo + "\": the folder \"" +
                                     temp_.File("project") +
                                     "\" takes no new file: Permission denied");
  EXPECT_EQ(ReadBytes(demo), demo_bytes);
  EXPECT_FALSE(fs::exists(Properties()));
  EXPECT_EQ(Listing(temp_.path() / "project"), std::vector<std::string>{"AppDemo1.lpi"});
}
#endif

// ---------------------------------------------------------------------------------------------
// Values a saved demo could not load again are refused before any file is written.

struct UnwritableCase {
  const char* name;
  friend void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }
  Values values;
  std::string message;
};

class UnwritableValueTest : public TransferTest,
                            public ::testing::WithParamInterface<UnwritableCase> {};

TEST_P(UnwritableValueTest, RefusedWithTheKeyAndTheCharacterAndNothingWritten) {
  // Each value is tried with and without an old local.properties, because "nothing written" means
  // unchanged bytes in the first round and no file at all in the second.
  for (bool old_properties : {true, false}) {
    SCOPED_TRACE(old_properties ? "with an old local.properties" : "without local.properties");
    const std::string demo = temp_.File(old_properties ? "project/a.lpi" : "project/b.lpi");
    // Clears what the first round left, so the second really starts without the file. Removing a
    // name that does not exist is no error.
    fs::remove(Properties());
    fs::copy_file(Fixture("demo.lpi"), demo, fs::copy_options::overwrite_existing);
    const std::string old = "sdk.dir=/old\r\nndk.dir=/old\r\n# kept\r\n";
    if (old_properties) WriteBytes(Properties(), old);
    try {
      WriteConfiguration(demo, TableWith(GetParam().values));
      ADD_FAILURE() << "no error";
    } catch (const Error& error) {
      EXPECT_EQ(error.what(), GetParam().message);
    }
    EXPECT_EQ(ReadBytes(demo), ReadBytes(Fixture("demo.lpi")));
    if (old_properties) {
      EXPECT_EQ(ReadBytes(Properties()), old);
    } else {
      EXPECT_FALSE(fs::exists(Properties()));
    }
    // Counts the entries of the project folder: just the demo may be there, with no staged file or
    // backup.
    EXPECT_EQ(
        std::distance(fs::directory_iterator(temp_.path() / "project"), fs::directory_iterator()),
        1)
        << "nothing left beside the demo";
    // Without this the demo of the first round would still lie there in the second, and the count
    // would be 2.
    fs::remove(demo);
  }
}

// Gives the valid source values with one of them replaced, so the replaced value is the only
// possible cause of a refusal. The row is a grid row from 1 to 7: With(2, ...) changes values[1],
// the NdkPath.
Values With(int row, const std::string& value) {
  Values values = kSourceValues;
  values[EntryIndex(row)] = value;
  return values;
}

// Built from kSourceValues through With, so it has to stay below that constant: objects of one
// file are set up in the order they are defined. The first case passes the length 8 because the
// string would otherwise end at its NUL after 6 characters. In the CustomOptions case the line
// feed before 0x1F is allowed, so the message names 0x1F.
const UnwritableCase kUnwritableCases[] = {
    {"NulInNdkPath", With(2, std::string("C:\\ndk\0x", 8)),
     "NdkPath: the value holds the control character 0x00, which a project file cannot hold"},
    {"StartOfHeadingInTargetCpu", With(6, "arm\x01"),
     "TargetCPU: the value holds the control character 0x01, which a project file cannot hold"},
    {"FormFeedInSdkPath", With(3, "/sdk\f"),
     "SdkPath: the value holds the control character 0x0C, which a project file cannot hold"},
    {"VerticalTabInLibraries", With(5, "a\vb"),
     "Libraries: the value holds the control character 0x0B, which a project file cannot hold"},
    {"EscapeInFilename", With(4, "\x1B[0m.so"),
     "Filename: the value holds the control character 0x1B, which a project file cannot hold"},
    {"UnitSeparatorInCustomOptions", With(7, "-dA\n\x1F"),
     "CustomOptions: the value holds the control character 0x1F, which a project file cannot "
     "hold"},
    {"BackspaceInBuildSystem", With(1, "\bAnt"),
     "BuildSystem: the value holds the control character 0x08, which a project file cannot hold"},
    // The first value in table order, and the first such character in it, is named.
    {"FirstOfSeveral",
     {"Ant", "\x05/ndk\x01", "", "", "", "\x02", ""},
     "NdkPath: the value holds the control character 0x05, which a project file cannot hold"},
};

INSTANTIATE_TEST_SUITE_P(Values, UnwritableValueTest, ::testing::ValuesIn(kUnwritableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Tab, line breaks, DEL and every byte from 0x80 up are written; the saved demo loads again with
// the very values.
TEST_F(TransferTest, ValuesAProjectFileCanHoldAreWrittenAndLoadAgain) {
  // The values cover CR LF, a lone CR, a lone LF and a tab, at the ends as well as inside, and
  // UTF-8 sequences of two, three and four bytes. XML turns a raw line break in an attribute into
  // a space, so these must be written as references, like the &#xA; in kDemoWithSourceValues.
  const Values values = {
      "Ant\t",   "C:\\a\r\nC:\\b", "/sdk\r", "\x7F.so", "\xC3\xBC;\xE2\x82\xAC;\xF0\x9F\x98\x80",
      "\narm\n", "-dA\t-dB\n-dC"};
  const std::string demo = Place("demo.lpi", "AppDemo1.lpi");
  EXPECT_TRUE(WriteConfiguration(demo, TableWith(values)));
  ConfigurationTable table;
  ASSERT_TRUE(ReadConfiguration(demo, table));
  EXPECT_EQ(TableValues(table), values);
}

TEST_F(TransferTest, BytesNotUtf8AreNotRefusedAndLoadAgain) {
  const std::string demo = Place("demo.lpi", "AppDemo1.lpi");
  // 0x80 cannot follow a plain letter in UTF-8, and 0xFF never occurs in it. Only control
  // characters are refused, so these bytes pass.
  EXPECT_TRUE(WriteConfiguration(demo, TableWith(With(6, "arm\x80\xFF"))));
  // Looks at the file itself before loading it: the two bytes must stand there unchanged, neither
  // replaced nor written as references. A load that undid such a change would otherwise hide it.
  EXPECT_NE(ReadBytes(demo).find("<TargetCPU Value=\"arm\x80\xFF\"/>"), std::string::npos);
  ConfigurationTable table;
  ASSERT_TRUE(ReadConfiguration(demo, table));
  EXPECT_EQ(table.Value(6), "arm\x80\xFF");
}

}  // namespace
}  // namespace orva
