// The copies between the stored values and the configuration table: as the window's handlers,
// wired to a store over real files through start, close and restart; the values too long to
// keep; and the command-line companion's read of a settings file.
#include "stored_configuration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "close_action.h"
#include "configuration_table.h"
#include "errors.h"
#include "ini_file.h"
#include "ini_prop_storage.h"
#include "platform/error_code.h"
#include "settings_file.h"
#include "settings_store_support.h"
#include "test_support.h"

#ifdef __linux__
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::FileOpenErrorOf;
using test::InWorkingFolder;
using test::kFile;
using test::kFirstFile;
using test::kSample;
using test::Lines;
using test::SetStoredValues;
using test::SettingsStoreTest;
using test::StoredValuesOf;
using Values = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// The window's handlers, as copies between the stored values and the configuration table.

TEST(StoredConfigurationTest, RestoreCopyFillsKeyThenValueOfEachRow) {
  TIniPropStorage store;
  SetStoredValues(store, kSample);
  ConfigurationTable table;
  std::vector<std::pair<int, int>> changes;
  table.SetChangeListener([&](int column, int row) { changes.emplace_back(column, row); });
  CopyStoredValuesToTable(store.StoredValues(), table);
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    EXPECT_EQ(table.Key(row), kConfigurationKeys[EntryIndex(row)]);
    EXPECT_EQ(table.Value(row), kSample[EntryIndex(row)]);
  }
  ASSERT_EQ(changes.size(), 14u);
  EXPECT_EQ(changes[0], std::make_pair(0, 1));
  EXPECT_EQ(changes[1], std::make_pair(1, 1));
  EXPECT_EQ(changes[13], std::make_pair(1, 7));
}

TEST(StoredConfigurationTest, SaveCopySetsNameThenValueRowByRow) {
  TIniPropStorage store;
  ConfigurationTable table;
  for (int row = kFirstRow; row <= kLastRow; ++row) table.SetValue(row, "v" + std::to_string(row));
  CopyTableToStoredValues(table, store.StoredValues());
  EXPECT_EQ(StoredValuesOf(store), (Values{"v1", "v2", "v3", "v4", "v5", "v6", "v7"}));

  // A key cell that repeats an earlier name stops the copy at that row, before its value.
  ConfigurationTable clashing;
  clashing.SetCell(kKeyColumn, 3, "ndkpath");
  for (int row = kFirstRow; row <= kLastRow; ++row)
    clashing.SetValue(row, "w" + std::to_string(row));
  EXPECT_THROW(CopyTableToStoredValues(clashing, store.StoredValues()), DuplicateNameError);
  EXPECT_EQ(StoredValuesOf(store), (Values{"w1", "w2", "v3", "v4", "v5", "v6", "v7"}));
  EXPECT_EQ(store.StoredValues()[2].Name(), "SdkPath");
}

// A window's worth of wiring: the grid is the table, the handlers are the two copies.
class SettingsCloseTest : public InWorkingFolder {
 protected:
  void SetUp() override {
    InWorkingFolder::SetUp();
    // The store takes its file's folder when it is made, so it is made once the test is in its
    // folder.
    store_.emplace();
    store_->SetOnRestoreProperties(
        [this](TIniPropStorage& sender) { CopyStoredValuesToTable(sender.StoredValues(), grid_); });
    store_->SetOnSaveProperties([this](TIniPropStorage& sender) {
      ++saves_;
      CopyTableToStoredValues(grid_, sender.StoredValues());
    });
  }
  // What reading a project does to the grid.
  void FillGrid(const Values& values) {
    for (int row = kFirstRow; row <= kLastRow; ++row) grid_.SetValue(row, values[EntryIndex(row)]);
  }
  Values Grid() const {
    Values values;
    for (int row = kFirstRow; row <= kLastRow; ++row) values.emplace_back(grid_.Value(row));
    return values;
  }

  ConfigurationTable grid_;
  std::optional<TIniPropStorage> store_;
  int saves_ = 0;
};

const Values kStartValues = {"Ant", "/ndk1", "/sdk1", "a.so", "/lib1", "arm", "-O1"};
const std::string kStartFile =
    Lines({"[ORVA_MELOX]", "BuildSystem=Ant", "NdkPath=/ndk1", "SdkPath=/sdk1", "Filename=a.so",
           "Libraries=/lib1", "TargetCPU=arm", "CustomOptions=-O1"});
const Values kGridValues = {"Gradle", "/ndk2", "/sdk2", "b.so", "/lib2", "x86", "-dA\n-dB"};
const std::string kGridFile =
    Lines({"[ORVA_MELOX]", "BuildSystem=Gradle", "NdkPath=/ndk2", "SdkPath=/sdk2", "Filename=b.so",
           "Libraries=/lib2", "TargetCPU=x86", "CustomOptions=\\escaped:-dA\\n-dB"});

TEST_F(SettingsCloseTest, CreationRestoresTheGrid) {
  WriteSettings(kStartFile);
  store_->FormCreated();
  EXPECT_EQ(Grid(), kStartValues);
  EXPECT_EQ(grid_.Key(6), "TargetCPU");
}

TEST_F(SettingsCloseTest, CloseLeavesTheGridsValuesAfterTwoSaves) {
  WriteSettings(kStartFile);
  store_->FormCreated();
  FillGrid(kGridValues);

  store_->Save();                          // FormClose
  EXPECT_EQ(SettingsBytes(), kStartFile);  // the first save still carries the start-up values

  store_->FormClosed(CloseAction::kFree);
  EXPECT_EQ(SettingsBytes(), kGridFile);
  EXPECT_FALSE(store_->DestructionHookAttached());
  EXPECT_EQ(saves_, 2);

  FillGrid(kStartValues);
  store_->FormDestroying();  // detached: no third save
  EXPECT_EQ(saves_, 2);
  EXPECT_EQ(SettingsBytes(), kGridFile);

  TIniPropStorage next_start;
  next_start.Restore();
  EXPECT_EQ(StoredValuesOf(next_start), kGridValues);
}

TEST_F(SettingsCloseTest, FirstStartClosedAtOnceLeavesThe99ByteFile) {
  store_->FormCreated();
  EXPECT_EQ(Grid(), Values(7, ""));
  store_->Save();
  store_->FormClosed(CloseAction::kFree);
  store_->FormDestroying();
  EXPECT_EQ(SettingsBytes(), kFirstFile);
  EXPECT_EQ(saves_, 2);
}

#ifdef __linux__
// Counts how often a file of a folder is put in place whole (a new file moved over it), which is
// how every write of the settings file reaches the disk.
class ReplacementCounter {
 public:
  explicit ReplacementCounter(const fs::path& folder)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ReplacementCounter(const ReplacementCounter&) = delete;
  ReplacementCounter& operator=(const ReplacementCounter&) = delete;
  ~ReplacementCounter() {
    if (fd_ >= 0) close(fd_);
  }
  bool Watching() const { return fd_ >= 0; }

  // How often `name` was written since the last call, in place or by a new file moved over it.
  int Take(const std::string& name) {
    int count = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      ssize_t length = read(fd_, buffer, sizeof buffer);
      if (length <= 0) return count;
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && name == event->name) ++count;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  int fd_;
};

TEST_F(SettingsCloseTest, EverySingleValueRewritesTheFile) {
  ReplacementCounter counter(folder_.path());
  if (!counter.Watching()) GTEST_SKIP() << "no inotify here";
  WriteSettings(kStartFile);
  counter.Take(kFile);

  store_->FormCreated();
  EXPECT_EQ(counter.Take(kFile), 0);  // restoring only reads
  FillGrid(kGridValues);
  store_->Save();  // FormClose
  EXPECT_EQ(counter.Take(kFile), 7);
  store_->FormClosed(CloseAction::kFree);
  EXPECT_EQ(counter.Take(kFile), 7);
  store_->FormDestroying();
  EXPECT_EQ(counter.Take(kFile), 0);
  EXPECT_EQ(SettingsBytes(), kGridFile);
}
#endif

TEST_F(SettingsCloseTest, CloseActionsOtherThanFreeDoNotSave) {
  WriteSettings(kStartFile);
  store_->FormCreated();
  FillGrid(kGridValues);
  for (CloseAction action : {CloseAction::kNone, CloseAction::kHide, CloseAction::kMinimize})
    store_->FormClosed(action);
  EXPECT_EQ(saves_, 0);
  EXPECT_TRUE(store_->DestructionHookAttached());
  EXPECT_EQ(SettingsBytes(), kStartFile);
}

TEST_F(SettingsCloseTest, WindowDestroyedWithoutCloseSavesOnceWithTheRestoredValues) {
  // A copy stopped by the single-instance guard: created, restored, never shown, destroyed.
  WriteSettings(
      Lines({"[Keep]", "k=1", "[ORVA_MELOX]", "BuildSystem=Ant", "NdkPath=/ndk1", "SdkPath=/sdk1",
             "Filename=a.so", "Libraries=/lib1", "TargetCPU=arm", "CustomOptions=-O1"}));
  store_->FormCreated();
  FillGrid(kGridValues);  // reaches the stored values only after the writes
  store_->FormDestroying();
  EXPECT_EQ(saves_, 1);
  EXPECT_FALSE(store_->DestructionHookAttached());
  EXPECT_EQ(SettingsBytes(), Lines({"[Keep]", "k=1", ""}) + kStartFile);
  store_->FormDestroying();
  EXPECT_EQ(saves_, 1);
}

// ---------------------------------------------------------------------------------------------
// What the window saves on close is what its next start shows, however often it restarts.

struct RoundTripCase {
  const char* name;
  friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
  Values values;
};

class StoredRoundTripTest : public SettingsCloseTest,
                            public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(StoredRoundTripTest, CloseThenRestartGivesTheValuesBack) {
  const Values& values = GetParam().values;
  store_->FormCreated();
  FillGrid(values);
  store_->Save();
  store_->FormClosed(CloseAction::kFree);
  const std::string first_file = SettingsBytes();

  // Three more starts, each closed at once: nothing wears off, and the file stays the same.
  for (int start = 0; start < 3; ++start) {
    ConfigurationTable grid;
    TIniPropStorage store;
    store.SetOnRestoreProperties(
        [&](TIniPropStorage& sender) { CopyStoredValuesToTable(sender.StoredValues(), grid); });
    store.SetOnSaveProperties(
        [&](TIniPropStorage& sender) { CopyTableToStoredValues(grid, sender.StoredValues()); });
    store.FormCreated();
    Values shown;
    for (int row = kFirstRow; row <= kLastRow; ++row) shown.emplace_back(grid.Value(row));
    EXPECT_EQ(shown, values) << "start " << start;
    store.Save();
    store.FormClosed(CloseAction::kFree);
    EXPECT_EQ(SettingsBytes(), first_file) << "start " << start;
  }
}

const RoundTripCase kRoundTripCases[] = {
    {"QuotedPaths",
     {"\"Ant\"", "\"C:\\ndk one\"", "'C:\\sdk one'", "\"a.so'", "\"C:\\lib one\";\"C:\\lib two\"",
      "\"\"", "-dA=\"x y\""}},
    {"LoneAndDoubledQuotes", {"\"", "'", "\"\"\"\"", "''", "\"'", "'\"'", "x\""}},
    {"Blanks", {" Ant", "/ndk ", "  /sdk  ", "\ta.so\t", " ", "\x01x\x1F", "-O2 \"q\" "}},
    {"Equals", {"=", "=x", "x=", "k = v", " = ", "a==b", "-dA=1 -dB=2"}},
    {"NonAscii",
     {"\xC3\xBC", " \xE2\x82\xAC ", "/home/\xC5\x81ukasz/sdk", "\xD0\xBA\xD0\xBE\xD1\x82.so",
      "\"\xE4\xB8\xAD\"", "\xFF\x80", "'\xC3\xA9'"}},
    {"LineBreaks",
     {"a\nb", " a\r\nb ", "\"a\nb\"", "\n", "'x'\r", "k=v\n[ORVA_MELOX]", "-dA\n-dB"}},
    {"LookLikeTheStoredForms",
     {"\"\\escaped:x\"", " \\escaped:x", "\\escaped:", "\"\" x \"\"", "\"[ORVA_MELOX]\"", ";x",
      "[x]"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, StoredRoundTripTest, ::testing::ValuesIn(kRoundTripCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The longest values the window takes, in the largest form the file gives them (every byte an
// escape, in a UTF-16 file as in a UTF-8 one), are saved within what reading accepts and come back
// whole.
class LongestValuesTest : public SettingsCloseTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(LongestValuesTest, AreSavedWithinTheReadLimitAndComeBack) {
  const std::string mark = GetParam();
  // The file's encoding is the one its mark names; the store keeps it.
  WriteSettings(mark.empty() ? std::string("[ORVA_MELOX]\r\n")
                             : mark + std::string("[\0O\0R\0V\0A\0_\0M\0E\0L\0O\0X\0]\0", 24));
  Values values;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    std::string value(kMaxStoredValueSize, '\x01');
    value[EntryIndex(row)] = '\n';  // a line break gives the escaped form
    values.push_back(value);
  }
  ConfigurationTable table;
  for (int row = kFirstRow; row <= kLastRow; ++row) table.SetValue(row, values[EntryIndex(row)]);
  EXPECT_NO_THROW(CheckStorableValues(table));

  FillGrid(values);
  store_->Save();
  store_->FormClosed(CloseAction::kFree);
  const std::size_t size = fs::file_size(SettingsPath());
  EXPECT_GT(size, kEntryCount * kMaxStoredValueSize * 4 * (mark.empty() ? 1 : 2));
  EXPECT_LE(size, kMaxSettingsFileSize);
  EXPECT_TRUE(SettingsBytes().starts_with(mark));

  TIniPropStorage next;
  next.Restore();
  EXPECT_EQ(StoredValuesOf(next), values);
}

INSTANTIATE_TEST_SUITE_P(Encodings, LongestValuesTest, ::testing::Values("", "\xFF\xFE"),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "Utf8" : "Utf16Le");
                         });

struct StorableCase {
  const char* name;
  friend void PrintTo(const StorableCase& c, std::ostream* os) { *os << c.name; }
  std::vector<std::pair<int, std::size_t>> sizes;  // row, value length
  const char* error;                               // nullptr: the values pass
};

class StorableValuesTest : public ::testing::TestWithParam<StorableCase> {};

TEST_P(StorableValuesTest, RefusesTheFirstValueTooLongToKeep) {
  ConfigurationTable table;
  for (const auto& [row, size] : GetParam().sizes) table.SetValue(row, std::string(size, 'x'));
  if (GetParam().error == nullptr) {
    EXPECT_NO_THROW(CheckStorableValues(table));
    return;
  }
  try {
    CheckStorableValues(table);
    FAIL() << "no error";
  } catch (const UnstorableValueError& error) {
    EXPECT_STREQ(error.what(), GetParam().error);
  }
}

const StorableCase kStorableCases[] = {
    {"AllAtTheLimit",
     {{1, 65536}, {2, 65536}, {3, 65536}, {4, 65536}, {5, 65536}, {6, 65536}, {7, 65536}},
     nullptr},
    {"OneByteOver",
     {{5, 65537}},
     "Libraries: the value is 65537 bytes long; the settings file keeps values of up to 65536 "
     "bytes"},
    {"FirstInTableOrder",
     {{7, 8000000}, {2, 5242880}},
     "NdkPath: the value is 5242880 bytes long; the settings file keeps values of up to 65536 "
     "bytes"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StorableValuesTest, ::testing::ValuesIn(kStorableCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The command-line companion's read of a settings file.

TEST_F(SettingsStoreTest, ReadStoredConfigurationReadsLikeRestore) {
  WriteSettings(Lines({"[Other]", "NdkPath=wrong", "[orva_melox]", "buildsystem=\"Ant\"",
                       "NdkPath = /ndk ", "CustomOptions=\\escaped:-dA\\n-dB"}));
  ConfigurationTable table;
  table.SetValue(6, "kept");
  ReadStoredConfiguration(kFile, table);
  EXPECT_EQ(table.Value(1), "Ant");
  EXPECT_EQ(table.Value(2), "/ndk");
  EXPECT_EQ(table.Value(3), "");
  EXPECT_EQ(table.Value(6), "kept");
  EXPECT_EQ(table.Value(7), "-dA\n-dB");
  EXPECT_EQ(table.Key(1), "BuildSystem");
}

// The companion reads the file once and asks the model it read whether it is a settings file.
TEST(TakeStoredConfiguration, FillsOnlyFromTheStoredSection) {
  struct Case {
    const char* text;
    bool found;
    const char* ndk_path;
  };
  const Case kCases[] = {
      {"", false, "kept"},
      {"[Other]\nNdkPath=wrong\n", false, "kept"},
      {"[ORVA_MELOX]\nUnknown=1\n", false, "kept"},
      {"[orva_melox]\nNdkPath = /ndk \n", true, "/ndk"},
      {"[ORVA_MELOX]\nBuildSystem=Ant\n", true, "kept"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    ConfigurationTable table;
    table.SetValue(2, "kept");
    EXPECT_EQ(TakeStoredConfiguration(IniFile::Parse(c.text), table), c.found);
    EXPECT_EQ(table.Value(2), c.ndk_path);
  }
}

TEST_F(SettingsStoreTest, ReadStoredConfigurationNeedsAnExistingFile) {
  ConfigurationTable table;
  EXPECT_EQ(FileOpenErrorOf([&] { ReadStoredConfiguration("none.ini", table); }),
            "Unable to open file \"none.ini\": " +
                platform::ErrorText(test::native_error::kFileNotFound));
  fs::create_directory(SettingsPath());
  EXPECT_EQ(FileOpenErrorOf([&] { ReadStoredConfiguration(kFile, table); }),
            "Unable to open file \"ORVA_MELOX.ini\": " +
                platform::ErrorText(test::native_error::kFolderInPlace));
  EXPECT_EQ(table.Value(1), "");
}

}  // namespace
}  // namespace orva
