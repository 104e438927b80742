// The settings store against real files: its settings and first file, what a restore reads,
// what a save writes, values with line breaks, and files that cannot be read or written.
#include "ini_prop_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "close_action.h"
#include "configuration_table.h"
#include "errors.h"
#include "other_user.h"
#include "platform/error_code.h"
#include "platform/process_names.h"
#include "settings_file.h"
#include "settings_store_support.h"
#include "test_support.h"

#ifdef __linux__
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::Bytes;
using test::FileOpenErrorOf;
using test::InWorkingFolder;
using test::kFile;
using test::kFirstFile;
using test::kSample;
using test::Lines;
using test::ReadBytes;
using test::SetStoredValues;
using test::SettingsStoreTest;
using test::StoredValuesOf;
using test::TempDir;
using test::WriteBytes;
using Values = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// The store's settings and the first file.

TEST_F(SettingsStoreTest, DefaultsAreTheToolsSettings) {
  TIniPropStorage store;
  EXPECT_EQ(store.IniFileName(), "ORVA_MELOX.ini");
  EXPECT_EQ(store.IniSection(), "ORVA_MELOX");
  EXPECT_TRUE(store.Active());
  EXPECT_TRUE(store.DestructionHookAttached());
  // Stops the test here if the count is wrong, because the loop below indexes the list up to 6.
  ASSERT_EQ(store.StoredValues().Count(), 7u);
  // This order fixes the indexes used throughout these tests: 0 is BuildSystem, 1 NdkPath, 2
  // SdkPath and 6 CustomOptions. It is also the order in which a new file lists its entries.
  const char* names[] = {"BuildSystem", "NdkPath",   "SdkPath",      "Filename",
                         "Libraries",   "TargetCPU", "CustomOptions"};
  for (std::size_t i = 0; i < std::size(names); ++i) {
    EXPECT_EQ(store.StoredValues()[i].Name(), names[i]);
    EXPECT_EQ(store.StoredValues()[i].Value(), "");
  }
  // The values go into the file as plain text, neither scrambled nor encoded.
  SetStoredValues(store, {"Gradle", "/ndk r25", "/sdk", "x.so", "a;b", "arm64", "-O2"});
  store.Save();
  EXPECT_EQ(SettingsBytes(),
            Lines({"[ORVA_MELOX]", "BuildSystem=Gradle", "NdkPath=/ndk r25", "SdkPath=/sdk",
                   "Filename=x.so", "Libraries=a;b", "TargetCPU=arm64", "CustomOptions=-O2"}));
}

TEST_F(SettingsStoreTest, FirstSaveWritesEightLinesOf99Bytes) {
  TIniPropStorage store;
  store.Save();
  std::string bytes = SettingsBytes();
  // The section line takes 14 bytes with its line end, and the seven empty entries take 14, 10,
  // 10, 11, 12, 12 and 16, which makes 99.
  EXPECT_EQ(bytes.size(), 99u);
  EXPECT_EQ(bytes, kFirstFile);
}

TEST_F(SettingsStoreTest, NoFileRestoresEmptyValuesAndStillRunsTheHandler) {
  TIniPropStorage store;
  int restored = 0;
  // The handler receives the store itself, not a copy, so it can read or change the restored
  // values through its argument.
  store.SetOnRestoreProperties([&](TIniPropStorage& sender) {
    EXPECT_EQ(&sender, &store);
    ++restored;
  });
  store.Restore();
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(StoredValuesOf(store), Values(7, ""));
  // Restoring is a pure read: a missing file is not created by it.
  EXPECT_FALSE(fs::exists(SettingsPath()));
}

// The file's folder is the one the store was created in: moving to another folder later, or
// that folder being deleted, never sends the settings elsewhere.
TEST_F(SettingsStoreTest, FileStaysInTheFolderTheStoreWasCreatedIn) {
  TempDir elsewhere;
  // A decoy with the same name in the other folder. If the name were resolved against the current
  // folder at the time of the call, the restore below would pick up /elsewhere.
  WriteBytes(elsewhere.path() / kFile, "[ORVA_MELOX]\r\nNdkPath=/elsewhere\r\n");
  const std::string elsewhere_bytes = ReadBytes(elsewhere.path() / kFile);
  {
    TIniPropStorage store;
    // The move has to come after the store is constructed, since it is the folder at construction
    // that counts.
    ASSERT_EQ(platform::SetCurrentDirectory(elsewhere.path().string()), 0);
    store.Restore();
    EXPECT_EQ(store.StoredValues()[1].Value(), "");  // nothing read from where we are now
    SetStoredValues(store, {"Ant"});
    store.Save();
    // rfind with position 0 can match only at the start, so this is a test for a prefix; the
    // remaining entries are left unchecked.
    EXPECT_EQ(SettingsBytes().rfind("[ORVA_MELOX]\r\nBuildSystem=Ant\r\n", 0), 0u)
        << SettingsBytes();
    EXPECT_EQ(ReadBytes(elsewhere.path() / kFile), elsewhere_bytes);
    // The name stays the bare file name after the move, although the store goes on using the
    // folder it started in.
    EXPECT_EQ(store.IniFileName(), "ORVA_MELOX.ini");
  }

  // The start folder deleted while the store lives: saving fails (silently, as any failed save
  // does) and nothing appears where the process now is.
  const fs::path start = folder_.path() / "start";
  fs::create_directory(start);
  // The second store is created while the process stands in this folder, so its settings path
  // leads there after the folder is gone.
  ASSERT_EQ(platform::SetCurrentDirectory(start.string()), 0);
  TIniPropStorage store;
  TempDir left_behind;
  // The process has to leave the start folder before it is removed, and it moves to an empty one,
  // where a stray file would be easy to see.
  ASSERT_EQ(platform::SetCurrentDirectory(left_behind.path().string()), 0);
  // This remove works on an empty folder only, which also shows that creating the store put
  // nothing there.
  fs::remove(start);
  SetStoredValues(store, {"Gradle"});
  store.Save();
  EXPECT_TRUE(fs::is_empty(left_behind.path()));
  EXPECT_FALSE(fs::exists(start));
  // Returns the process to the fixture's folder before left_behind goes out of scope.
  ASSERT_EQ(platform::SetCurrentDirectory(folder_.path().string()), 0);
}

TEST_F(SettingsStoreTest, InactiveStoreNeitherReadsNorWrites) {
  WriteSettings(Lines({"[ORVA_MELOX]", "NdkPath=x"}));
  TIniPropStorage store;
  // Switched off after construction, so this covers the check made at the time of Restore and Save
  // rather than one made on creation.
  store.SetActive(false);
  int events = 0;
  store.SetOnRestoreProperties([&](TIniPropStorage&) { ++events; });
  store.SetOnSaveProperties([&](TIniPropStorage&) { ++events; });
  store.Restore();
  // Gives the save something to write; if it ran after all, the file would show
  // BuildSystem=changed.
  store.StoredValues()[0].SetValue("changed");
  store.Save();
  EXPECT_EQ(events, 0);
  EXPECT_EQ(store.StoredValues()[1].Value(), "");
  EXPECT_EQ(SettingsBytes(), Lines({"[ORVA_MELOX]", "NdkPath=x"}));
}

TEST_F(SettingsStoreTest, EventsComeInTheirOrder) {
  TIniPropStorage store;
  std::vector<std::string> events;
  store.SetOnRestoringProperties([&](TIniPropStorage&) { events.push_back("restoring"); });
  // Records the first value as well, which proves that the values are already loaded when this
  // handler runs, not just that it comes second.
  store.SetOnRestoreProperties(
      [&](TIniPropStorage& s) { events.push_back("restore:" + s.StoredValues()[0].Value()); });
  // The first save starts without a file, so "saving:nofile" shows that this handler runs before
  // anything has been written.
  store.SetOnSavingProperties([&](TIniPropStorage&) {
    events.push_back(fs::exists(SettingsPath()) ? "saving:file" : "saving:nofile");
  });
  store.SetOnSaveProperties([&](TIniPropStorage&) {
    // The seven writes are done when the handler runs.
    events.push_back("save:" + std::to_string(SettingsBytes().size()));
  });
  // Saving comes first because the handlers look at the disk: the file has to be absent at the
  // start and 99 bytes long, with seven empty entries, at the end.
  store.Save();
  WriteSettings(Lines({"[ORVA_MELOX]", "BuildSystem=Ant"}));
  store.Restore();
  // Comparing the whole list also rules out handlers that run twice, and a restore handler that
  // runs during a save or the other way round.
  EXPECT_EQ(events,
            (std::vector<std::string>{"saving:nofile", "save:99", "restoring", "restore:Ant"}));
}

// ---------------------------------------------------------------------------------------------
// Restore: the seven values a file gives.

struct RestoreCase {
  const char* name;
  std::string file;
  // Seven values in list order, with "" where the file has no entry, since a new store starts with
  // empty values.
  Values expected;
  friend void PrintTo(const RestoreCase& c, std::ostream* os) { *os << c.name; }
};

// InWorkingFolder is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second testing::Test base.
class SettingsRestoreTest : public InWorkingFolder,
                            public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(SettingsRestoreTest, GivesTheStoredValues) {
  WriteSettings(GetParam().file);
  TIniPropStorage store;
  store.Restore();
  EXPECT_EQ(StoredValuesOf(store), GetParam().expected);
}

const RestoreCase kRestoreCases[] = {
    {"AllSeven",
     Lines({"[ORVA_MELOX]", "BuildSystem=Gradle", "NdkPath=C:\\ndk", "SdkPath=C:\\sdk",
            "Filename=app.so", "Libraries=C:\\a;C:\\b", "TargetCPU=arm", "CustomOptions=-O2"}),
     {"Gradle", "C:\\ndk", "C:\\sdk", "app.so", "C:\\a;C:\\b", "arm", "-O2"}},
    {"BlanksAroundValuesAndEquals",
     Lines({"[ORVA_MELOX]", "BuildSystem=  Ant  ", "  NdkPath  =  /ndk", "SdkPath\t=\t/s d k\t"}),
     {"Ant", "/ndk", "/s d k", "", "", "", ""}},
    {"QuotedValues",
     Lines({"[ORVA_MELOX]", "BuildSystem=\"Ant\"", "NdkPath='/ndk'", "SdkPath=\"", "Filename='",
            "Libraries=\"a'", "TargetCPU=\"\"", "CustomOptions=\"-dA\" \"-dB\""}),
     {"Ant", "/ndk", "\"", "'", "\"a'", "", "-dA\" \"-dB"}},
    {"KeysInOtherCase",
     Lines({"[orva_melox]", "BUILDSYSTEM=Ant", "ndkpath=/ndk", "TargetCpu=x86"}),
     {"Ant", "/ndk", "", "", "", "x86", ""}},
    {"TargetCpuMissing",
     Lines({"[ORVA_MELOX]", "BuildSystem=Ant", "CustomOptions=-O1"}),
     {"Ant", "", "", "", "", "", "-O1"}},
    {"OtherSectionsIgnored",
     Lines({"[Other]", "BuildSystem=wrong", "", "[ORVA_MELOX]", "NdkPath=/ndk", "", "[Later]",
            "SdkPath=wrong"}),
     {"", "/ndk", "", "", "", "", ""}},
    {"FirstOfTwoEntriesCounts",
     Lines({"[ORVA_MELOX]", "NdkPath=first", "ndkPath=second"}),
     {"", "first", "", "", "", "", ""}},
    {"CommentedEntryIgnored",
     Lines({"[ORVA_MELOX]", ";NdkPath=commented", "SdkPath=/sdk"}),
     {"", "", "/sdk", "", "", "", ""}},
    {"LeadingCommentBlockIgnored",
     Lines({"; settings", "NdkPath=in the block", "[ORVA_MELOX]", "SdkPath=/sdk"}),
     {"", "", "/sdk", "", "", "", ""}},
    {"ValuesWithEqualsAndNonAscii",
     Lines({"[ORVA_MELOX]", "CustomOptions=-dA=1 -dB=\xC3\xBC\xE2\x82\xAC",
            "Filename=\xD0\xBA\xD0\xBE\xD1\x82.so"}),
     {"", "", "", "\xD0\xBA\xD0\xBE\xD1\x82.so", "", "", "-dA=1 -dB=\xC3\xBC\xE2\x82\xAC"}},
    {"LfLineEnds",
     "[ORVA_MELOX]\nBuildSystem=Ant\nNdkPath=/ndk",
     {"Ant", "/ndk", "", "", "", "", ""}},
    {"Utf8Mark",
     "\xEF\xBB\xBF" + Lines({"[ORVA_MELOX]", "NdkPath=/\xC3\xBC"}),
     {"", "/\xC3\xBC", "", "", "", "", ""}},
    {"Utf16LittleEndianMark",
     Bytes("\xFF\xFE[\0O\0R\0V\0A\0_\0M\0E\0L\0O\0X\0]\0\r\0\n\0N\0d\0k\0P\0a\0t\0h\0=\0"
           "/\0\xFC\0\r\0\n\0"),
     {"", "/\xC3\xBC", "", "", "", "", ""}},
    {"Utf16BigEndianMark",
     Bytes("\xFE\xFF\0[\0O\0R\0V\0A\0_\0M\0E\0L\0O\0X\0]\0\r\0\n\0N\0d\0k\0P\0a\0t\0h\0="
           "\0/\0\xFC\0\r\0\n"),
     {"", "/\xC3\xBC", "", "", "", "", ""}},
    {"EscapedValue",
     Lines({"[ORVA_MELOX]", "CustomOptions=\\escaped:-dA\\n-dB\\r\\n\\\\x\\t\\x01 \\x20"}),
     {"", "", "", "", "", "", "-dA\n-dB\r\n\\x\t\x01  "}},
    {"EscapedValueWithUnknownEscapesKept",
     Lines({"[ORVA_MELOX]", "CustomOptions=\\escaped:C:\\dir\\x4 \\q\\"}),
     {"", "", "", "", "", "", "C:\\dir\\x4 \\q\\"}},
    {"MarkerNotAtTheStartIsPlainText",
     Lines({"[ORVA_MELOX]", "CustomOptions=x\\escaped:\\n"}),
     {"", "", "", "", "", "", "x\\escaped:\\n"}},
    {"QuotedMarkerIsPlainText",
     Lines({"[ORVA_MELOX]", "CustomOptions=\"\\escaped:\\n\""}),
     {"", "", "", "", "", "", "\\escaped:\\n"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsRestoreTest, ::testing::ValuesIn(kRestoreCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, MissingEntryKeepsTheCurrentValue) {
  WriteSettings(Lines({"[ORVA_MELOX]", "NdkPath=/ndk"}));
  TIniPropStorage store;
  // The current value serves as the default of the lookup. BuildSystem is not in the file, so
  // "kept" stays, while NdkPath is replaced by the file's entry.
  store.StoredValues()[0].SetValue("kept");
  store.Restore();
  EXPECT_EQ(StoredValuesOf(store), (Values{"kept", "/ndk", "", "", "", "", ""}));
}

// ---------------------------------------------------------------------------------------------
// Save: the file the stored values leave.

struct SaveCase {
  const char* name;
  std::string file;  // empty: no file before the save
  // Seven values in list order; they are put into the store just before the save.
  Values values;
  // The complete file, byte for byte, including a mark if it has one.
  std::string expected;
  friend void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }
};

class SettingsSaveTest : public InWorkingFolder, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SettingsSaveTest, WritesTheFile) {
  // An empty text stands for "no file", so a case that needs a file without content uses a single
  // line end instead.
  if (!GetParam().file.empty()) WriteSettings(GetParam().file);
  TIniPropStorage store;
  SetStoredValues(store, GetParam().values);
  store.Save();
  EXPECT_EQ(SettingsBytes(), GetParam().expected);
}

// Has to stand before the table below, which copies it: objects at namespace scope in one file are
// initialised from top to bottom.
const std::string kSampleFile =
    Lines({"[ORVA_MELOX]", "BuildSystem=Gradle", "NdkPath=C:\\ndk", "SdkPath=C:\\sdk",
           "Filename=app.so", "Libraries=C:\\a;C:\\b", "TargetCPU=arm", "CustomOptions=-O2"});

// A value with a line break, or one that would be taken for the marker, gets the escaped form, in
// which backslashes are doubled: C:\a, CR, LF becomes C:\\a\r\n after the marker. In " \escaped:\n
// " the first blank stays as it is, because the marker now stands before it, but the last becomes
// \x20, since trimming would take it. Other values that reading would change get one more pair of
// double quotes, so "Ant" is written as ""Ant"" and two quotes as four. Backslashes without a line
// break, as in C:\new\x41, are left alone.
const SaveCase kSaveCases[] = {
    {"NewFileInListOrder", "", kSample, kSampleFile},
    {"EmptyFileBecomesTheFullFile", "\r\n", Values(7, ""), kFirstFile},
    {"ValuesReplaced",
     Lines({"[ORVA_MELOX]", "BuildSystem=Ant", "NdkPath=old", "SdkPath=old", "Filename=old",
            "Libraries=old", "TargetCPU=old", "CustomOptions=old"}),
     kSample, kSampleFile},
    {"KeysKeepTheirCase", Lines({"[orva_melox]", "buildsystem=Ant", "NDKPATH = old"}), kSample,
     Lines({"[orva_melox]", "buildsystem=Gradle", "NDKPATH=C:\\ndk", "SdkPath=C:\\sdk",
            "Filename=app.so", "Libraries=C:\\a;C:\\b", "TargetCPU=arm", "CustomOptions=-O2"})},
    {"OtherSectionBeforeSurvives",
     Lines({"[Other]", "; about Other", "x=1", ";end", "[ORVA_MELOX]", "BuildSystem=Ant"}),
     Values(7, ""),
     Lines({"[Other]", "; about Other", "x=1", ";end", "", "[ORVA_MELOX]", "BuildSystem=",
            "NdkPath=", "SdkPath=", "Filename=", "Libraries=", "TargetCPU=", "CustomOptions="})},
    {"MissingSectionAppendedAfterTheLast", Lines({"[A]", "a=1", "", "", "[B]", "b = 2"}),
     Values(7, ""), Lines({"[A]", "a=1", "", "[B]", "b=2", ""}) + kFirstFile},
    {"MissingEntryAppendedAtTheEndOfTheSection",
     Lines({"[ORVA_MELOX]", "BuildSystem=", "NdkPath=", "SdkPath=", "Filename=", "Libraries=",
            "CustomOptions=", "; last", "[Next]", "n=1"}),
     {"", "", "", "", "", "arm", ""},
     Lines({"[ORVA_MELOX]", "BuildSystem=", "NdkPath=", "SdkPath=", "Filename=", "Libraries=",
            "CustomOptions=", "; last", "TargetCPU=arm", "", "[Next]", "n=1"})},
    {"LeadingCommentBlockKept",
     Lines({"dropped", "; written by hand", "note=1", "[ORVA_MELOX]", "BuildSystem=Ant"}),
     Values(7, ""), Lines({"; written by hand", "note=1"}) + kFirstFile},
    // Reading would take the blanks or the outer quotes off, so one more pair of double quotes
    // goes around; a lone quote and quotes that do not pair are written as they are.
    {"QuotedAndPaddedValuesWrappedInQuotes",
     "",
     {"\"Ant\"", "'x'", " padded ", "\"", "\"C:\\lib one\";\"C:\\lib two\"", "'a\"", "\"\""},
     Lines({"[ORVA_MELOX]", "BuildSystem=\"\"Ant\"\"", "NdkPath=\"'x'\"", "SdkPath=\" padded \"",
            "Filename=\"", "Libraries=\"\"C:\\lib one\";\"C:\\lib two\"\"", "TargetCPU='a\"",
            "CustomOptions=\"\"\"\""})},
    {"EqualsAndNonAsciiWrittenAsTheyAre",
     "",
     {"", "", "", "\xD0\xBA\xD0\xBE\xD1\x82.so", "", "", "-dA=1 -dB=\xC3\xBC\xE2\x82\xAC"},
     Lines({"[ORVA_MELOX]",
            "BuildSystem=", "NdkPath=", "SdkPath=", "Filename=\xD0\xBA\xD0\xBE\xD1\x82.so",
            "Libraries=", "TargetCPU=", "CustomOptions=-dA=1 -dB=\xC3\xBC\xE2\x82\xAC"})},
    {"BackslashesAndEscapeLookalikesWrittenAsTheyAre",
     "",
     {"\\n", "C:\\new\\x41", "x\\escaped:", "a\t\\r", "", "", ""},
     Lines({"[ORVA_MELOX]", "BuildSystem=\\n", "NdkPath=C:\\new\\x41", "SdkPath=x\\escaped:",
            "Filename=a\t\\r", "Libraries=", "TargetCPU=", "CustomOptions="})},
    {"LineBreaksEscaped",
     "",
     {"", "", "", "", "C:\\a\r\nC:\\b\n", "", "-dA\n\t-dB \r"},
     Lines({"[ORVA_MELOX]", "BuildSystem=", "NdkPath=", "SdkPath=", "Filename=",
            "Libraries=\\escaped:C:\\\\a\\r\\nC:\\\\b\\n",
            "TargetCPU=", "CustomOptions=\\escaped:-dA\\n\\t-dB \\r"})},
    {"ValueLookingEscapedIsEscaped",
     "",
     {"\\escaped:x", " \\escaped:\\n ", "", "", "", "", ""},
     Lines({"[ORVA_MELOX]", "BuildSystem=\\escaped:\\\\escaped:x",
            "NdkPath=\\escaped: \\\\escaped:\\\\n\\x20",
            "SdkPath=", "Filename=", "Libraries=", "TargetCPU=", "CustomOptions="})},
    {"Utf8MarkKept", "\xEF\xBB\xBF[ORVA_MELOX]\r\n", Values(7, ""), "\xEF\xBB\xBF" + kFirstFile},
    {"Utf16LittleEndianMarkKept",
     Bytes("\xFF\xFE[\0O\0R\0V\0A\0_\0M\0E\0L\0O\0X\0]\0\r\0\n\0"),
     {"\xC3\xBC", "", "", "", "", "", ""},
     Bytes("\xFF\xFE[\0O\0R\0V\0A\0_\0M\0E\0L\0O\0X\0]\0\r\0\n\0"
           "B\0u\0i\0l\0d\0S\0y\0s\0t\0e\0m\0=\0\xFC\0\r\0\n\0"
           "N\0d\0k\0P\0a\0t\0h\0=\0\r\0\n\0"
           "S\0d\0k\0P\0a\0t\0h\0=\0\r\0\n\0"
           "F\0i\0l\0e\0n\0a\0m\0e\0=\0\r\0\n\0"
           "L\0i\0b\0r\0a\0r\0i\0e\0s\0=\0\r\0\n\0"
           "T\0a\0r\0g\0e\0t\0C\0P\0U\0=\0\r\0\n\0"
           "C\0u\0s\0t\0o\0m\0O\0p\0t\0i\0o\0n\0s\0=\0\r\0\n\0")},
    {"Utf16BigEndianMarkKept",
     Bytes("\xFE\xFF\0[\0O\0R\0V\0A\0_\0M\0E\0L\0O\0X\0]\0\r\0\n"),
     {"\xC3\xBC", "", "", "", "", "", ""},
     Bytes("\xFE\xFF\0[\0O\0R\0V\0A\0_\0M\0E\0L\0O\0X\0]\0\r\0\n"
           "\0B\0u\0i\0l\0d\0S\0y\0s\0t\0e\0m\0=\0\xFC\0\r\0\n"
           "\0N\0d\0k\0P\0a\0t\0h\0=\0\r\0\n"
           "\0S\0d\0k\0P\0a\0t\0h\0=\0\r\0\n"
           "\0F\0i\0l\0e\0n\0a\0m\0e\0=\0\r\0\n"
           "\0L\0i\0b\0r\0a\0r\0i\0e\0s\0=\0\r\0\n"
           "\0T\0a\0r\0g\0e\0t\0C\0P\0U\0=\0\r\0\n"
           "\0C\0u\0s\0t\0o\0m\0O\0p\0t\0i\0o\0n\0s\0=\0\r\0\n")},
};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsSaveTest, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, ChangesMadeByOthersBetweenRestoreAndSaveAreKept) {
  WriteSettings(Lines({"[ORVA_MELOX]", "BuildSystem=Ant"}));
  TIniPropStorage store;
  store.Restore();
  // Replaces the file behind the store's back, with a new section, a new entry and another value
  // for an entry that the store holds itself.
  WriteSettings(Lines({"[Added]", "a=1", "[ORVA_MELOX]", "BuildSystem=Other", "Extra=e"}));
  store.Save();
  // The save works on the file as it is now, not on what Restore saw: Added and Extra survive. For
  // the store's own entries its values win, so BuildSystem goes back to Ant, and the six missing
  // entries are appended after Extra.
  EXPECT_EQ(SettingsBytes(),
            Lines({"[Added]", "a=1", "", "[ORVA_MELOX]", "BuildSystem=Ant", "Extra=e", "NdkPath=",
                   "SdkPath=", "Filename=", "Libraries=", "TargetCPU=", "CustomOptions="}));
}

// ---------------------------------------------------------------------------------------------
// Values with line breaks, and values that look like their stored form, come back whole.

class StoredLineBreakTest
    : public InWorkingFolder,
      public ::testing::WithParamInterface<std::pair<const char*, std::string>> {};

TEST_P(StoredLineBreakTest, ValueComesBackWhole) {
  const std::string& value = GetParam().second;
  {
    // The inner scope ends this store before the file is examined, so the value can reach the
    // second store only through the file.
    TIniPropStorage store;
    store.StoredValues()[6].SetValue(value);
    // A second value, in the first entry, shows whether the difficult one has disturbed its
    // neighbours. Text that leaked out as a line like [ORVA_MELOX] or k=v would change the
    // structure of the file.
    store.StoredValues()[0].SetValue("after");
    store.Save();
  }
  // Still the eight lines of the seven entries: nothing of the value became a line of its own.
  std::string bytes = SettingsBytes();
  std::size_t line_ends = 0;
  // Steps two bytes past each match, so every CRLF pair is counted once.
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
       at = bytes.find("\r\n", at + 2))
    ++line_ends;
  EXPECT_EQ(line_ends, 8u);
  // Eight LF and eight CR next to eight CRLF pairs mean that no single CR or LF is left over.
  // Counting pairs alone would miss a lone LF, which the reader also accepts as a line end.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 8);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 8);

  TIniPropStorage restarted;
  restarted.Restore();
  EXPECT_EQ(restarted.StoredValues()[6].Value(), value);
  EXPECT_EQ(restarted.StoredValues()[0].Value(), "after");
}

// The values combine line breaks with what the file format gives a meaning to: blanks at the
// edges, quotes, equals signs, a section line, a comment and the marker itself.
// "k=v\n[ORVA_MELOX]\n;c" written raw would become an entry, a second section and a comment. Some
// values have no line break but begin with the marker, so they need escaping as well.
INSTANTIATE_TEST_SUITE_P(
    Values, StoredLineBreakTest,
    ::testing::Values(std::pair{"LineFeeds", std::string("-dA\n-dB\n-dC")},
                      std::pair{"CrLf", std::string("C:\\a\r\nC:\\b")},
                      std::pair{"LoneCr", std::string("a\rb")},
                      std::pair{"LineBreakAtBothEnds", std::string("\nmiddle\n")},
                      std::pair{"OnlyLineBreaks", std::string("\r\n\r\n")},
                      std::pair{"BlanksAroundLines", std::string("  a \n b  ")},
                      std::pair{"EscapeLookalikes", std::string("\\n\\x20\\\\\n\\escaped:")},
                      std::pair{"LineBreakAndQuotes", std::string("\"a\nb\"")},
                      std::pair{"LineBreakAndEquals", std::string("k=v\n[ORVA_MELOX]\n;c")},
                      std::pair{"LineBreakAndNonAscii", std::string("\xC3\xBC\n\xE2\x82\xAC")},
                      std::pair{"ControlBytes", std::string("\x01\x1F\ta\nb\x7F")},
                      std::pair{"BeginsWithMarker", std::string("\\escaped:plain")},
                      std::pair{"MarkerAfterBlanks", std::string(" \t\\escaped:x")},
                      std::pair{"MarkerOnly", std::string("\\escaped:")},
                      std::pair{"PlainBackslashes", std::string("C:\\dir\\n")}),
    [](const auto& info) { return std::string(info.param.first); });

// ---------------------------------------------------------------------------------------------
// Files that cannot be read or written.

TEST_F(SettingsStoreTest, ReadOnlyFileIsLeftAsItWasWithoutError) {
  const std::string before = Lines({"[ORVA_MELOX]", "BuildSystem=Ant"});
  WriteSettings(before);
  // Leaves the file readable but takes away the right to write, so the restore below works and the
  // save is what fails.
  fs::permissions(SettingsPath(), fs::perms::owner_read | fs::perms::group_read);
  TIniPropStorage store;
  int saved = 0;
  store.SetOnSaveProperties([&](TIniPropStorage&) { ++saved; });
  store.Restore();
  EXPECT_EQ(store.StoredValues()[0].Value(), "Ant");
  store.StoredValues()[0].SetValue("Gradle");
  // A file that can be read but not written makes a save fail without an exception. An unreadable
  // file is different: there both Restore and Save throw.
  EXPECT_NO_THROW(store.Save());
  // Closing the form saves as well, and a failed write is just as silent there, so closing is not
  // held up by it.
  EXPECT_NO_THROW(store.FormClosed(CloseAction::kFree));
  EXPECT_EQ(saved, 0);  // the first write failed, so the handler was skipped
  // The old content is still complete, so a failed save has neither emptied the file nor written a
  // part of it.
  EXPECT_EQ(SettingsBytes(), before);
}

TEST_F(SettingsStoreTest, FolderInTheFilesPlaceCountsAsNoFileAndIsNotWritten) {
  fs::create_directory(SettingsPath());
  TIniPropStorage store;
  int restored = 0;
  int saved = 0;
  store.SetOnRestoreProperties([&](TIniPropStorage&) { ++restored; });
  store.SetOnSaveProperties([&](TIniPropStorage&) { ++saved; });
  // A folder under the file's name is handled like a missing file: no exception, empty values, and
  // the restore handler still runs.
  EXPECT_NO_THROW(store.Restore());
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(StoredValuesOf(store), Values(7, ""));
  EXPECT_NO_THROW(store.Save());
  EXPECT_EQ(saved, 0);
  EXPECT_TRUE(fs::is_directory(SettingsPath()));
  // Nothing was put inside the folder either, and the check before this one shows that it was not
  // replaced by a file.
  EXPECT_TRUE(fs::is_empty(SettingsPath()));
}

TEST_F(SettingsStoreTest, ReadOnlyFolderGetsNoFileAndNoError) {
  // Root may write regardless of the permission bits, so the steps below mean something only for
  // an ordinary user. A true result ends the test body here.
  if (test::RunRestAsOrdinaryUser({folder_.path()})) return;
  // Read and execute allow the folder to be listed and entered, but without the write bit no file
  // can be created in it.
  fs::permissions(folder_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  TIniPropStorage store;
  EXPECT_NO_THROW(store.Save());
  // Full rights are given back before the check, so that looking into the folder afterwards does
  // not depend on the reduced ones.
  fs::permissions(folder_.path(), fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(SettingsPath()));
}

#ifdef __linux__
// Started in a shared sticky folder such as /tmp, where another user left an ORVA_MELOX.ini: its
// values are not taken (the start says whose file it is) and the close does not save into it;
// the user's own file there is used as always.
TEST_F(SettingsStoreTest, OtherUsersFileInSharedStartFolderNeitherTakenNorWritten) {
  if (!test::RunningAsRoot()) GTEST_SKIP() << "switching users needs root";
  // 01777 is the mode of /tmp: everybody may create files, and the sticky bit keeps users from
  // removing or renaming the files of others.
  ASSERT_EQ(::chmod(folder_.path().c_str(), 01777), 0);
  const std::string planted = Lines({"[ORVA_MELOX]", "SdkPath=/the/intruders", "NdkPath=/x"});
  WriteSettings(planted);
  // The file is written first and handed over afterwards. Changing the owner to another user needs
  // root, which is why the test is skipped without it.
  ASSERT_EQ(::chown(SettingsPath().c_str(), test::kIntruder, test::kIntruder), 0);
  // With 0666 the permission bits would let the victim read and write the file, so a refusal can
  // come only from the check of its owner.
  ASSERT_EQ(::chmod(SettingsPath().c_str(), 0666), 0);

  const std::string seen = test::RunAsForText(test::kVictim, [&] {
    TIniPropStorage store;
    const std::string message = FileOpenErrorOf([&] { store.Restore(); });
    const std::string values = StoredValuesOf(store)[2];
    store.StoredValues()[2].SetValue("/the/victims");
    // Puts a changed value in the way of the closing save. The text caught here is expected to be
    // empty: the restore reports the other user's file, the close just leaves it alone.
    const std::string closing = FileOpenErrorOf([&] { store.FormClosed(CloseAction::kFree); });
    return message + "|" + values + "|" + closing;
  });
  // The text ends in two bars because the value and the closing message are both empty: the
  // planted SdkPath was not taken, and closing threw no file error.
  EXPECT_EQ(seen, "Unable to open file \"ORVA_MELOX.ini\": another user's file (uid " +
                      std::to_string(test::kIntruder) + ") in a folder others may write to||");
  EXPECT_EQ(SettingsBytes(), planted);
  struct stat info;
  ASSERT_EQ(::stat(SettingsPath().c_str(), &info), 0);
  // The owner is checked besides the bytes, because replacing the file with a copy of the same
  // content would make it the victim's.
  EXPECT_EQ(info.st_uid, test::kIntruder);

  // Nothing but the owner changes here. The folder and the content stay as they were, and now the
  // same SdkPath is taken, so the refusal depended on whose file it is.
  ASSERT_EQ(::chown(SettingsPath().c_str(), test::kVictim, test::kVictim), 0);
  EXPECT_EQ(test::RunAsForText(test::kVictim,
                               [&] {
                                 TIniPropStorage store;
                                 store.Restore();
                                 return StoredValuesOf(store)[2];
                               }),
            "/the/intruders");
}
#endif

TEST_F(SettingsStoreTest, UnreadableFileStopsRestoreAndSaveWithFileOpenError) {
  if (test::RunRestAsOrdinaryUser({folder_.path()})) return;
  const std::string before = Lines({"[ORVA_MELOX]", "BuildSystem=Ant"});
  WriteSettings(before);
  // Write permission alone: the file could be overwritten but not read, so a store that wrote
  // without reading first would destroy its content.
  fs::permissions(SettingsPath(), fs::perms::owner_write);
  TIniPropStorage store;
  int events = 0;
  store.SetOnRestoreProperties([&](TIniPropStorage&) { ++events; });
  store.SetOnSaveProperties([&](TIniPropStorage&) { ++events; });
  const std::string expected = "Unable to open file \"ORVA_MELOX.ini\": Permission denied";
  EXPECT_EQ(FileOpenErrorOf([&] { store.Restore(); }), expected);
  // Save fails in the same way as Restore because it has to read the existing file before it can
  // put the values into it. Going on without that content would lose other sections and comments.
  EXPECT_EQ(FileOpenErrorOf([&] { store.Save(); }), expected);
  // The close hook passes it on too, and the destruction hook stays attached for a later try.
  EXPECT_EQ(FileOpenErrorOf([&] { store.FormClosed(CloseAction::kFree); }), expected);
  EXPECT_TRUE(store.DestructionHookAttached());
  // Neither handler ran, although three calls were made: the error leaves Restore and Save before
  // they reach their final events.
  EXPECT_EQ(events, 0);
  EXPECT_EQ(StoredValuesOf(store), Values(7, ""));
  // The right to read has to be given back first, since the comparison below reads the file
  // itself.
  fs::permissions(SettingsPath(), fs::perms::owner_all);
  EXPECT_EQ(SettingsBytes(), before);
}

TEST_F(SettingsStoreTest, FileTooLargeToReadStopsRestoreAndSaveWithFileOpenError) {
  // A sparse file one byte over the settings file's limit: refused before anything is read, even
  // for root.
  { std::ofstream create(SettingsPath(), std::ios::binary); }
  // Sets the length without writing the data, so the test needs no large buffer. One byte over is
  // the smallest size that has to be refused.
  fs::resize_file(SettingsPath(), kMaxSettingsFileSize + 1);
  TIniPropStorage store;
  // The reason is taken from the platform's own error text, because its wording differs between
  // systems.
  const std::string expected = "Unable to open file \"ORVA_MELOX.ini\": " +
                               platform::ErrorText(test::native_error::kFileTooLarge);
  EXPECT_EQ(FileOpenErrorOf([&] { store.Restore(); }), expected);
  EXPECT_EQ(FileOpenErrorOf([&] { store.Save(); }), expected);
  // The size is unchanged, so the failed save has neither cut the file short nor replaced it with
  // a small new one.
  EXPECT_EQ(fs::file_size(SettingsPath()), kMaxSettingsFileSize + 1);
}

// A save never leaves a file that the next start refuses to read: when the values would make the
// file larger than reading accepts, nothing of that save is written. The file here holds another
// section that fills it up to the limit but for a thousand bytes, and the save brings a value of
// a thousand bytes and more.
struct SaveLimitCase {
  const char* name;
  friend void PrintTo(const SaveLimitCase& c, std::ostream* os) { *os << c.name; }
  std::size_t over_the_limit;  // bytes the saved file would have past kMaxSettingsFileSize
};

class SettingsSaveLimitTest : public InWorkingFolder,
                              public ::testing::WithParamInterface<SaveLimitCase> {};

TEST_P(SettingsSaveLimitTest, WritesOnlyWhatReadingAccepts) {
  // The value grows with the overshoot: 1000 bytes at the limit, 1001 for one byte over and 101000
  // for the largest case.
  const std::string value(1000 + GetParam().over_the_limit, 'v');
  std::string section = "[ORVA_MELOX]\r\nBuildSystem=" + value + "\r\n";
  // Starts at 1 because the entry with index 0, BuildSystem, is already in the text with its long
  // value. The others are written empty, as the save will write them.
  for (std::size_t i = 1; i < kConfigurationKeys.size(); ++i) {
    section += std::string(kConfigurationKeys[i]) + "=\r\n";
  }
  const std::string head = "[Other]\r\nx=";
  const std::string tail = "\r\n\r\n";
  // Chosen so that the saved file, which is head, filler, tail and the new section, comes to
  // exactly the limit plus the overshoot.
  const std::size_t filler =
      kMaxSettingsFileSize + GetParam().over_the_limit - head.size() - tail.size() - section.size();
  const std::string other = head + std::string(filler, 'o') + tail;
  // The empty section takes 99 bytes and the one to be saved 1099 plus the overshoot, so the file
  // before the save is 1000 bytes under the limit in each case. It can therefore be read, and what
  // is refused is the size after the save.
  const std::string before = other + kFirstFile;
  WriteSettings(before);

  TIniPropStorage store;
  int handler_calls = 0;
  store.SetOnSaveProperties([&](TIniPropStorage&) { ++handler_calls; });
  store.StoredValues()[0].SetValue(value);
  // A save that would grow too large is dropped without an exception, like a failed write, and
  // unlike a file that is already too large.
  EXPECT_NO_THROW(store.Save());
  if (GetParam().over_the_limit == 0) {
    // The other section comes back byte for byte because it was built in the written form: CRLF
    // line ends, no blanks around the equals sign and one empty line before the next section.
    EXPECT_EQ(SettingsBytes(), other + section);
    EXPECT_EQ(handler_calls, 1);
    // A second store reads the file back, which shows that a file of exactly the largest size is
    // still accepted.
    TIniPropStorage reader;
    EXPECT_NO_THROW(reader.Restore());
    EXPECT_EQ(reader.StoredValues()[0].Value(), value);
  } else {
    EXPECT_EQ(SettingsBytes(), before);
    // The save handler is skipped when nothing was written, so code that relies on it is not told
    // of a save that did not happen.
    EXPECT_EQ(handler_calls, 0);
  }
  // No new file beside it, whole or in part.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_.path()), fs::directory_iterator()), 1);
}

// Zero and one sit on both sides of the border, so a comparison that is off by one fails in one of
// them. The last case goes far beyond it.
const SaveLimitCase kSaveLimitCases[] = {
    {"AtTheLimit", 0}, {"OneByteOver", 1}, {"FarOver", 100000}};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsSaveLimitTest, ::testing::ValuesIn(kSaveLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orva
