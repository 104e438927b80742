// The plan of a write, on real files: a plan made to be shown changes nothing and says what the
// write then does, byte for byte; a plan made to be carried out finds the same; and where the
// write fails, the shown plan fails first with the very same error, nothing changed.
#include "write_plan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "configuration_transfer.h"
#include "errors.h"
#include "platform/folder.h"
#include "table_values.h"
#include "test_support.h"
#include "writable_values.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::ReadBytes;
using test::TableWith;
using test::TempDir;
using test::Values;
using test::WriteBytes;

// Row 1 decides MinSdk and Support, so both build systems are written.
const Values kAntValues = {"Ant",   "/opt/ndk", "C:\\sdk dir\\", "libs/libx.so",
                           "a;b=c", "aarch64",  "-dA\n-dB <&>"};
const Values kGradleValues = {"Gradle", "", "/opt/sdk", "", "", "arm", ""};

// Every entry under a folder as it stands: its kind, a regular file's bytes (its size when it is
// large) and its time, so that a file put back as it was still shows, and a folder's time, which
// a new name in it changes.
struct Entry {
  fs::file_type type = fs::file_type::none;
  std::string bytes;
  std::uintmax_t size = 0;
  fs::file_time_type time;
  bool operator==(const Entry&) const = default;
};
using Snapshot = std::map<std::string, Entry>;

enum class FolderTimes { kKept, kLeftOut };

Snapshot TakeSnapshot(const fs::path& root, FolderTimes folder_times = FolderTimes::kKept) {
  Snapshot snapshot;
  if (folder_times == FolderTimes::kKept) {
    snapshot[""] = {fs::file_type::directory, "", 0, fs::last_write_time(root)};
  }
  for (const fs::directory_entry& item : fs::recursive_directory_iterator(root)) {
    const fs::file_type type = item.symlink_status().type();
    Entry& entry = snapshot[test::Utf8Name(item.path())];
    entry.type = type;
    if (type == fs::file_type::regular) {
      entry.size = item.file_size();
      if (entry.size < (std::uintmax_t{1} << 20)) entry.bytes = ReadBytes(item.path());
      entry.time = item.last_write_time();
    } else if (type == fs::file_type::directory && folder_times == FolderTimes::kKept) {
      entry.time = item.last_write_time();
    }
  }
  return snapshot;
}

// The first line end of `bytes` turned into the other kind, which gives the file mixed ones.
std::string WithFirstLineEndSwapped(std::string bytes) {
  const std::size_t at = bytes.find('\n');
  if (at > 0 && bytes[at - 1] == '\r') {
    bytes.erase(at - 1, 1);
  } else {
    bytes.insert(at, 1, '\r');
  }
  return bytes;
}

// A temporary folder holding project/NAME, so that local.properties lands in the folder itself.
class PlanTest : public ::testing::Test {
 protected:
  std::string Demo(const std::string& name) const { return temp_.File("project/" + name); }
  fs::path Properties() const { return temp_.path() / "local.properties"; }
  void SetUp() override { fs::create_directory(temp_.path() / "project"); }
  TempDir temp_;
};

// ---------------------------------------------------------------------------------------------
// The shown plan and the write agree.

enum class LineEnds { kLf, kCrLf };

struct AgreeCase {
  const char* name;
  friend void PrintTo(const AgreeCase& c, std::ostream* os) { *os << c.name; }
  const char* fixture;
  LineEnds line_ends;      // of the fixture as placed
  const Values* values;    // the table written
  bool written_before;     // the demo has been written with the table once already
  bool mixed_after;        // then its first line end is swapped, so that its line ends are mixed
  bool properties_gone;    // then local.properties is removed
  const char* properties;  // then local.properties holds this (nullptr: left as it is)
  SavedChange change;      // what the plan says of the project file
  bool changes_nothing;
};

class PlanAgreesWithWriteTest : public PlanTest, public ::testing::WithParamInterface<AgreeCase> {
 protected:
  // Places the case's demo, as the case says, and gives its name.
  std::string Prepare(const ConfigurationTable& table) {
    const AgreeCase& c = GetParam();
    const std::string demo = Demo(fs::path(c.fixture).filename().string());
    const std::string fixture = ReadBytes(Fixture(c.fixture));
    WriteBytes(demo, c.line_ends == LineEnds::kCrLf ? test::WithCrLf(fixture) : fixture);
    if (c.written_before) {
      EXPECT_TRUE(WriteConfiguration(demo, table));
    }
    if (c.mixed_after) WriteBytes(demo, WithFirstLineEndSwapped(ReadBytes(demo)));
    if (c.properties_gone) fs::remove(Properties());
    if (c.properties != nullptr) WriteBytes(Properties(), c.properties);
    return demo;
  }
};

// The values of every place in the project file `name` as it stands, read back as the window
// reads them: a place the file lacks reads as "".
Values ValuesIn(const std::string& name) {
  ConfigurationTable table;
  EXPECT_TRUE(ReadConfiguration(name, table));
  return test::TableValues(table);
}

Values RowValues(const PlaceValues& values) {
  Values rows;
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = values.rows[i].value;
  return rows;
}

void ExpectSameMerge(const SdkLocationMerge& shown, const SdkLocationMerge& staged) {
  EXPECT_EQ(staged.exists, shown.exists);
  EXPECT_EQ(staged.old_bytes, shown.old_bytes);
  EXPECT_EQ(staged.merged.content, shown.merged.content);
  EXPECT_EQ(staged.merged.kept_lines, shown.merged.kept_lines);
  ASSERT_EQ(staged.merged.changes.size(), shown.merged.changes.size());
  for (std::size_t i = 0; i < shown.merged.changes.size(); ++i) {
    EXPECT_EQ(staged.merged.changes[i].kind, shown.merged.changes[i].kind) << i;
    EXPECT_EQ(staged.merged.changes[i].old_text, shown.merged.changes[i].old_text) << i;
    EXPECT_EQ(staged.merged.changes[i].new_text, shown.merged.changes[i].new_text) << i;
  }
}

TEST_P(PlanAgreesWithWriteTest, ShownPlanChangesNothingAndTheWriteDoesWhatItSaid) {
  const AgreeCase& c = GetParam();
  const ConfigurationTable table = TableWith(*c.values);
  const std::string demo = Prepare(table);
  const std::string old_demo = ReadBytes(demo);
  const bool had_properties = fs::exists(Properties());
  const std::string old_properties = had_properties ? ReadBytes(Properties()) : "";
  const Snapshot before = TakeSnapshot(temp_.path());
  const Snapshot names_before = TakeSnapshot(temp_.path(), FolderTimes::kLeftOut);

  const std::optional<DemoFiles> files = DemoToWrite(demo, table);
  ASSERT_TRUE(files.has_value());
  const WritePlan shown = PlanWrite(*files, table, PlanUse::kShow);
  EXPECT_EQ(TakeSnapshot(temp_.path()), before) << "a shown plan changed a file";
  EXPECT_EQ(shown.project_change, c.change);
  EXPECT_EQ(shown.ChangesNothing(), c.changes_nothing);
  EXPECT_EQ(RowValues(shown.before), ValuesIn(demo));
  EXPECT_FALSE(shown.staged_project.has_value());
  EXPECT_FALSE(shown.staged_properties.has_value());
  EXPECT_EQ(shown.Properties().exists, had_properties);
  EXPECT_EQ(shown.Properties().old_bytes, old_properties);
  // The saved form's change, said from its bytes: only a CR LF form can differ in line ends.
  EXPECT_EQ(shown.saved == old_demo, c.change == SavedChange::kUnchanged);
  if (c.change == SavedChange::kLineEndsOnly) {
    EXPECT_EQ(test::WithLf(shown.saved), test::WithLf(old_demo));
    EXPECT_EQ(test::WithCrLf(shown.saved), shown.saved);
  }

  {
    // Made to be carried out, the plan finds the same; dropped unused, it leaves no trace.
    const WritePlan staged = PlanWrite(*files, table, PlanUse::kWrite);
    EXPECT_TRUE(staged.staged_project.has_value());
    ASSERT_TRUE(staged.staged_properties.has_value());
    EXPECT_EQ(staged.before, shown.before);
    EXPECT_EQ(staged.after, shown.after);
    ExpectSameMerge(shown.Properties(), staged.Properties());
    EXPECT_EQ(ReadBytes(demo), old_demo);
  }
  // Where the system cannot make a file without a name, the staged ones came and went.
  EXPECT_EQ(TakeSnapshot(temp_.path(), FolderTimes::kLeftOut), names_before)
      << "a dropped plan left something";

  EXPECT_TRUE(WriteConfiguration(demo, table));
  EXPECT_EQ(ReadBytes(demo), shown.saved);
  EXPECT_EQ(ReadBytes(Properties()), shown.Properties().merged.content);
  // What the plan said the places would hold is what the saved demo holds.
  EXPECT_EQ(RowValues(shown.after), ValuesIn(demo));
  for (std::size_t i = 0; i < shown.after.rows.size(); ++i) {
    if (shown.after.rows[i].found) {
      EXPECT_EQ(shown.after.rows[i].value, (*c.values)[i]) << i;
    }
  }
  if (c.changes_nothing) {
    EXPECT_EQ(ReadBytes(demo), old_demo);
    EXPECT_EQ(ReadBytes(Properties()), old_properties);
  }

  // Once written, the same table changes nothing more, and the plan says so.
  const WritePlan again = PlanWrite(*DemoToWrite(demo, table), table, PlanUse::kShow);
  EXPECT_TRUE(again.ChangesNothing());
  EXPECT_EQ(again.before, shown.after);
  EXPECT_EQ(again.after, shown.after);
  EXPECT_EQ(again.saved, shown.saved);
}

const AgreeCase kAgreeCases[] = {
    {"LfDemoWithoutLocalProperties", "demo.lpi", LineEnds::kLf, &kAntValues, false, false, false,
     nullptr, SavedChange::kChanged, false},
    {"CrLfDemoBesideOtherLines", "demo.lpi", LineEnds::kCrLf, &kGradleValues, false, false, false,
     "# signing\r\nstorePassword=s3cret\r\nsdk.dir=/old\r\nsdk.dir=/older\r\n",
     SavedChange::kChanged, false},
    {"DemoWithoutPlaces", "no_places.xml", LineEnds::kLf, &kAntValues, false, false, false, nullptr,
     SavedChange::kChanged, false},
    {"WrittenBefore", "demo.lpi", LineEnds::kCrLf, &kAntValues, true, false, false, nullptr,
     SavedChange::kUnchanged, true},
    {"WrittenBeforeWithLf", "demo.lpi", LineEnds::kLf, &kGradleValues, true, false, false, nullptr,
     SavedChange::kUnchanged, true},
    {"WrittenBeforeButLocalPropertiesGone", "demo.lpi", LineEnds::kLf, &kAntValues, true, false,
     true, nullptr, SavedChange::kUnchanged, false},
    {"WrittenBeforeButLocalPropertiesStale", "demo.lpi", LineEnds::kCrLf, &kAntValues, true, false,
     false, "sdk.dir=/old\nother=1\n", SavedChange::kUnchanged, false},
    // Mixed line ends are saved as CR LF throughout, whichever kind the file mostly had.
    {"WrittenBeforeThenOneLf", "demo.lpi", LineEnds::kCrLf, &kAntValues, true, true, false, nullptr,
     SavedChange::kLineEndsOnly, false},
    {"WrittenBeforeWithLfThenOneCrLf", "demo.lpi", LineEnds::kLf, &kGradleValues, true, true, false,
     nullptr, SavedChange::kLineEndsOnly, false},
};

INSTANTIATE_TEST_SUITE_P(Demos, PlanAgreesWithWriteTest, ::testing::ValuesIn(kAgreeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Where the write fails, the shown plan fails with the same error, and neither changes a file.

// What `work` threw: the error's kind, its message and, for an input/output error, its code and
// the file it names; or "no error".
std::string Failure(const std::function<void()>& work) {
  try {
    work();
  } catch (const InOutError& error) {
    return std::string("InOutError ") + std::to_string(static_cast<int>(error.Code())) + " " +
           error.FileName() + ": " + error.what();
  } catch (const Error& error) {
    return std::string(typeid(error).name()) + ": " + error.what();
  }
  return "no error";
}

struct FailCase {
  const char* name;
  friend void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }
  // Makes the demo project/app.lpi (a copy of demo.lpi) or the folder `root` fail.
  void (*prepare)(const fs::path& root, const fs::path& demo);
  Values values;
  std::string expected;  // the start of the failure, before the names of the temporary folder
};

class PlanFailsAsTheWriteTest : public PlanTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(PlanFailsAsTheWriteTest, SameErrorAndNothingChanged) {
  const std::string demo = Demo("app.lpi");
  fs::copy_file(Fixture("demo.lpi"), test::Utf8Path(demo));
  GetParam().prepare(temp_.path(), test::Utf8Path(demo));
  const ConfigurationTable table = TableWith(GetParam().values);
  const Snapshot before = TakeSnapshot(temp_.path());

  const std::string shown = Failure([&] {
    if (std::optional<DemoFiles> files = DemoToWrite(demo, table)) {
      PlanWrite(*files, table, PlanUse::kShow);
    }
  });
  EXPECT_EQ(shown.rfind(GetParam().expected, 0), 0u) << shown;
  EXPECT_EQ(TakeSnapshot(temp_.path()), before);
  const std::string written = Failure([&] { WriteConfiguration(demo, table); });
  EXPECT_EQ(written, shown);
  EXPECT_EQ(TakeSnapshot(temp_.path()), before);
}

void ReadOnly(const fs::path& file) {
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

const Values kBadValue = {"Ant", "/ndk\x01", "", "", "", "", ""};

const std::string kAccessDenied =
    "InOutError " + std::to_string(static_cast<int>(InOutErrorCode::kAccessDenied)) + " ";

const FailCase kFailCases[] = {
    {"NotXml",
     [](const fs::path&, const fs::path& demo) {
       fs::copy_file(Fixture("not_xml.lpi"), demo, fs::copy_options::overwrite_existing);
     },
     kAntValues, typeid(XmlReadError).name()},
    {"UnwritableValue", [](const fs::path&, const fs::path&) {}, kBadValue,
     std::string(typeid(UnwritableValueError).name()) + ": NdkPath: "},
    {"ReadOnlyDemo", [](const fs::path&, const fs::path& demo) { ReadOnly(demo); }, kAntValues,
     std::string(typeid(FileCreateError).name()) + ": Unable to create file "},
    {"ReadOnlyLocalProperties",
     [](const fs::path& root, const fs::path&) {
       WriteBytes(root / "local.properties", "sdk.dir=/keep\r\n");
       ReadOnly(root / "local.properties");
     },
     kAntValues, kAccessDenied},
    {"FolderAsLocalProperties",
     [](const fs::path& root, const fs::path&) { fs::create_directory(root / "local.properties"); },
     kAntValues, kAccessDenied},
    // Both files refused: the project file's error comes first, as the write checks it first.
    {"ReadOnlyDemoAndFolderAsLocalProperties",
     [](const fs::path& root, const fs::path& demo) {
       ReadOnly(demo);
       fs::create_directory(root / "local.properties");
     },
     kGradleValues, std::string(typeid(FileCreateError).name()) + ": Unable to create file "},
#ifndef _WIN32
    {"PipeAsLocalProperties",
     [](const fs::path& root, const fs::path&) {
       ASSERT_EQ(::mkfifo((root / "local.properties").c_str(), 0644), 0);
     },
     kAntValues, std::string(typeid(FileOpenError).name()) + ": Unable to open file "},
    {"LocalPropertiesLargerThanTheLimit",
     [](const fs::path& root, const fs::path&) {
       WriteBytes(root / "local.properties", "sdk.dir=/old\n");
       // Sparse: no disk space taken.
       fs::resize_file(root / "local.properties", platform::kMaxReadSize + 1);
     },
     kAntValues, std::string(typeid(FileOpenError).name()) + ": Unable to open file "},
#endif
};

INSTANTIATE_TEST_SUITE_P(Failures, PlanFailsAsTheWriteTest, ::testing::ValuesIn(kFailCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orva
