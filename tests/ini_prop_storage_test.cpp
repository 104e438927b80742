// The settings store against real files: each test works in a fresh temporary folder made the
// working directory, because the settings file's name has no folder part.
#include "ini_prop_storage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "configuration_table.h"
#include "errors.h"
#include "platform/file_system.h"
#include "settings_file.h"
#include "stored_configuration.h"
#include "test_support.h"

#ifdef __linux__
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// This is a bare name, so code that opens it as it stands depends on the working directory. The
// tests put a folder in front of it when they look at the disk themselves.
constexpr char kFile[] = "ORVA_MELOX.ini";

// The file a first save leaves with all seven values empty: eight lines, 99 bytes.
const std::string kFirstFile =
    "[ORVA_MELOX]\r\n"
    "BuildSystem=\r\n"
    "NdkPath=\r\n"
    "SdkPath=\r\n"
    "Filename=\r\n"
    "Libraries=\r\n"
    "TargetCPU=\r\n"
    "CustomOptions=\r\n";

// All bytes of a literal, zero bytes included (but not the terminating one).
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  // N comes from the array type and counts the terminating zero, hence N - 1. Building the string
  // from a pointer would stop at the first zero byte, which for UTF-16 text in ASCII letters is
  // within its first few bytes.
  return std::string(literal, N - 1);
}

// The lines joined, each ended by CR LF.
std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  // An empty string in the list becomes an empty line. The expected files use this for the
  // separator between two sections.
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

using Values = std::vector<std::string>;

Values StoredValuesOf(const TIniPropStorage& store) {
  Values values;
  // The values are copied in the list's own order, so position 0 is BuildSystem and position 6 is
  // CustomOptions in the expectations below.
  for (std::size_t i = 0; i < store.StoredValues().Count(); ++i) {
    values.push_back(store.StoredValues()[i].Value());
  }
  return values;
}

void SetStoredValues(TIniPropStorage& store, const Values& values) {
  // Entries beyond the given values keep what they had: {"Ant"} sets BuildSystem and leaves the
  // other six. The list must not be longer than the store's, as nothing here checks the index.
  for (std::size_t i = 0; i < values.size(); ++i) store.StoredValues()[i].SetValue(values[i]);
}

// The fixture brackets a test with two folder changes. TearDown runs before the members are
// destroyed, so the process has left the folder by the time folder_ goes away.
class InWorkingFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old folder has to be read before the switch, since TearDown has no other way to find its
    // way back.
    previous_ = platform::CurrentDirectory();
    // Zero means success. The assertion is a fatal one, so if the switch fails the test body
    // doesn't run and can't touch a settings file in some other folder.
    ASSERT_EQ(platform::SetCurrentDirectory(folder_.path().string()), 0);
  }
  void TearDown() override { ASSERT_EQ(platform::SetCurrentDirectory(previous_), 0); }

  // The path is built from folder_ and not from the working directory, so a test that moves
  // elsewhere still looks at the file in its own folder.
  fs::path SettingsPath() const { return folder_.path() / kFile; }
  std::string SettingsBytes() const { return ReadBytes(SettingsPath()); }
  void WriteSettings(const std::string& bytes) const { WriteBytes(SettingsPath(), bytes); }

  TempDir folder_;
  std::string previous_;
};

// ---------------------------------------------------------------------------------------------
// The store's settings and the first file.

using SettingsStoreTest = InWorkingFolder;

TEST_F(SettingsStoreTest, DefaultsAreTheToolsSettings) {
  TIniPropStorage store;
  EXPECT_EQ(store.IniFileName(), "ORVA_MELOX.ini");
  EXPECT_EQ(store.IniSection(), "ORVA_MELOX");
  EXPECT_TRUE(store.Active());
  EXPECT_TRUE(store.DestructionHookAttached());
  // This assertion is fatal because the loop below indexes seven entries.
  ASSERT_EQ(store.StoredValues().Count(), 7u);
  // The order is part of what is tested: a save writes the entries in list order, so it decides
  // the order of the lines in a new file.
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
  // The sum is 14 bytes for the section line, then 14, 10, 10, 11, 12, 12 and 16 for the seven
  // entries, each with its "=" and its CR LF: 99 in total. A changed name or line end shows up
  // here as a different number.
  EXPECT_EQ(bytes.size(), 99u);
  EXPECT_EQ(bytes, kFirstFile);
}

TEST_F(SettingsStoreTest, NoFileRestoresEmptyValuesAndStillRunsTheHandler) {
  TIniPropStorage store;
  int restored = 0;
  store.SetOnRestoreProperties([&](TIniPropStorage& sender) {
    // The handler is handed the store itself and not a copy, so what it sets through sender stays
    // set.
    EXPECT_EQ(&sender, &store);
    ++restored;
  });
  store.Restore();
  EXPECT_EQ(restored, 1);
  // The round brackets matter: they ask for seven copies of "", where braces would be read as a
  // list of elements.
  EXPECT_EQ(StoredValuesOf(store), Values(7, ""));
  // Restoring must leave the disk as it was; the file first appears with a save.
  EXPECT_FALSE(fs::exists(SettingsPath()));
}

// The file's folder is the one the store was created in: moving to another folder later, or
// that folder being deleted, never sends the settings elsewhere.
TEST_F(SettingsStoreTest, FileStaysInTheFolderTheStoreWasCreatedIn) {
  TempDir elsewhere;
  // The other folder gets a settings file of its own. If the store followed the working directory,
  // the restore would pick up "/elsewhere" and give itself away.
  WriteBytes(elsewhere.path() / kFile, "[ORVA_MELOX]\r\nNdkPath=/elsewhere\r\n");
  const std::string elsewhere_bytes = ReadBytes(elsewhere.path() / kFile);
  {
    // The store is made before the move, because it takes its folder when it is constructed. The
    // inner block ends its life before the second half of the test makes another one.
    TIniPropStorage store;
    ASSERT_EQ(platform::SetCurrentDirectory(elsewhere.path().string()), 0);
    store.Restore();
    EXPECT_EQ(store.StoredValues()[1].Value(), "");  // nothing read from where we are now
    SetStoredValues(store, {"Ant"});
    store.Save();
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // Just the first two lines are compared; the remaining entries are not the subject here.
    EXPECT_EQ(SettingsBytes().rfind("[ORVA_MELOX]\r\nBuildSystem=Ant\r\n", 0), 0u)
        << SettingsBytes();
    EXPECT_EQ(ReadBytes(elsewhere.path() / kFile), elsewhere_bytes);
    // The name stays bare although the folder is remembered, so messages and callers see the same
    // short name as before.
    EXPECT_EQ(store.IniFileName(), "ORVA_MELOX.ini");
  }

  // The start folder deleted while the store lives: saving fails (silently, as any failed save
  // does) and nothing appears where the process now is.
  const fs::path start = folder_.path() / "start";
  fs::create_directory(start);
  ASSERT_EQ(platform::SetCurrentDirectory(start.string()), 0);
  // This store is tied to "start", which is the working directory at this moment. The order of the
  // next steps is needed: first leave the folder, then remove it, as some systems refuse to remove
  // a folder that a process is working in.
  TIniPropStorage store;
  TempDir left_behind;
  ASSERT_EQ(platform::SetCurrentDirectory(left_behind.path().string()), 0);
  fs::remove(start);
  SetStoredValues(store, {"Gradle"});
  // No assertion is needed on the call itself: an exception leaving Save would fail the test.
  store.Save();
  EXPECT_TRUE(fs::is_empty(left_behind.path()));
  EXPECT_FALSE(fs::exists(start));
  // left_behind is a local object and is destroyed before TearDown runs, so the process has to
  // step out of it here.
  ASSERT_EQ(platform::SetCurrentDirectory(folder_.path().string()), 0);
}

TEST_F(SettingsStoreTest, InactiveStoreNeitherReadsNorWrites) {
  WriteSettings(Lines({"[ORVA_MELOX]", "NdkPath=x"}));
  TIniPropStorage store;
  // The flag stops both directions, including the events. The file's NdkPath and the changed
  // BuildSystem below give the restore and the save something to do, so that doing nothing can be
  // told apart from having nothing to do.
  store.SetActive(false);
  int events = 0;
  store.SetOnRestoreProperties([&](TIniPropStorage&) { ++events; });
  store.SetOnSaveProperties([&](TIniPropStorage&) { ++events; });
  store.Restore();
  store.StoredValues()[0].SetValue("changed");
  store.Save();
  EXPECT_EQ(events, 0);
  EXPECT_EQ(store.StoredValues()[1].Value(), "");
  // A save that went ahead would have written BuildSystem=changed and the missing entries.
  EXPECT_EQ(SettingsBytes(), Lines({"[ORVA_MELOX]", "NdkPath=x"}));
}

TEST_F(SettingsStoreTest, EventsComeInTheirOrder) {
  TIniPropStorage store;
  // One list collects the events of both operations, so a wrong order between a "before" and an
  // "after" event shows up as well as a missing one.
  std::vector<std::string> events;
  store.SetOnRestoringProperties([&](TIniPropStorage&) { events.push_back("restoring"); });
  store.SetOnRestoreProperties(
      [&](TIniPropStorage& s) { events.push_back("restore:" + s.StoredValues()[0].Value()); });
  store.SetOnSavingProperties([&](TIniPropStorage&) {
    // On the first save no file exists yet, so "saving:nofile" shows that this event comes before
    // the first write.
    events.push_back(fs::exists(SettingsPath()) ? "saving:file" : "saving:nofile");
  });
  store.SetOnSaveProperties([&](TIniPropStorage&) {
    // The seven writes are done when the handler runs.
    events.push_back("save:" + std::to_string(SettingsBytes().size()));
  });
  store.Save();
  WriteSettings(Lines({"[ORVA_MELOX]", "BuildSystem=Ant"}));
  store.Restore();
  EXPECT_EQ(events,
            (std::vector<std::string>{"saving:nofile", "save:99", "restoring", "restore:Ant"}));
}

// ---------------------------------------------------------------------------------------------
// Restore: the seven values a file gives.

struct RestoreCase {
  const char* name;
  // The file is written as it stands, before the store is made. Entries it lacks are expected to
  // be empty, because a new store starts with empty values.
  std::string file;
  Values expected;
};

// The parameter comes in through WithParamInterface because InWorkingFolder already derives from
// the framework's Test class. TestWithParam would bring in a second copy of that base.
class SettingsRestoreTest : public InWorkingFolder,
                            public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(SettingsRestoreTest, GivesTheStoredValues) {
  // The store finds this file because SetUp has made the test's folder the working directory
  // before the body runs.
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
  // An entry missing from the file acts as if the current value were the default, so "kept" stays.
  // For a fresh store the current value is empty, which is what the table above relies on.
  store.StoredValues()[0].SetValue("kept");
  store.Restore();
  EXPECT_EQ(StoredValuesOf(store), (Values{"kept", "/ndk", "", "", "", "", ""}));
}

// ---------------------------------------------------------------------------------------------
// Save: the file the stored values leave.

struct SaveCase {
  const char* name;
  std::string file;  // empty: no file before the save
  // The values go to the entries by position. A save writes each of the seven entries, empty ones
  // included, so the expected file has a line for each.
  Values values;
  std::string expected;
};

class SettingsSaveTest : public InWorkingFolder, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SettingsSaveTest, WritesTheFile) {
  // An empty field means that no file is created at all. The case for an existing file without
  // content therefore uses a single line end instead.
  if (!GetParam().file.empty()) WriteSettings(GetParam().file);
  TIniPropStorage store;
  SetStoredValues(store, GetParam().values);
  store.Save();
  // The comparison covers the whole file, so other sections, comments and keys in their own case
  // must come through a save as well as the seven values.
  EXPECT_EQ(SettingsBytes(), GetParam().expected);
}

// The values hold backslashes and semicolons but no line breaks, blanks at the ends or outer
// quotes, so they go into the file unchanged.
const Values kSample = {"Gradle", "C:\\ndk", "C:\\sdk", "app.so", "C:\\a;C:\\b", "arm", "-O2"};
// Objects at this level are initialised from top to bottom within the file. This text and kSample
// are copied into the table below and must stay above it, as must kFirstFile.
const std::string kSampleFile =
    Lines({"[ORVA_MELOX]", "BuildSystem=Gradle", "NdkPath=C:\\ndk", "SdkPath=C:\\sdk",
           "Filename=app.so", "Libraries=C:\\a;C:\\b", "TargetCPU=arm", "CustomOptions=-O2"});

// A value has three written forms. Most go in bare. Blanks or a matching pair of quotes at the
// ends get one more pair around them: "Ant" becomes ""Ant"", and reading takes one pair off. A
// line break, or the marker at the start even after blanks, calls for the escaped form, where each
// backslash of the value is doubled. There a blank at the very end is written as \x20, because
// trimming would take it; a blank right behind the marker is no longer at the start and stays
// bare.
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

// The names need to be unique within this table alone, as the fixture's own name is part of the
// full test name.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsSaveTest, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, ChangesMadeByOthersBetweenRestoreAndSaveAreKept) {
  WriteSettings(Lines({"[ORVA_MELOX]", "BuildSystem=Ant"}));
  TIniPropStorage store;
  store.Restore();
  // Someone else's change arrives after the restore. A save that wrote back the model it had read
  // earlier would lose [Added] and Extra, so the save has to read the file again.
  WriteSettings(Lines({"[Added]", "a=1", "[ORVA_MELOX]", "BuildSystem=Other", "Extra=e"}));
  store.Save();
  // BuildSystem goes back to Ant, because the store's value wins for its own entries. Its line
  // stays where it was, and the six entries the file lacks go behind Extra at the end of the
  // section.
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
  // The first half of the pair is just the case's name; the second is the value under test.
  const std::string& value = GetParam().second;
  {
    // The inner block ends this store before the next one is made, so the second store can know
    // the value from the file alone.
    TIniPropStorage store;
    store.StoredValues()[6].SetValue(value);
    // A second entry with ordinary text shows that an awkward value in CustomOptions doesn't
    // disturb the entry at the other end of the list.
    store.StoredValues()[0].SetValue("after");
    store.Save();
  }
  // Still the eight lines of the seven entries: nothing of the value became a line of its own.
  std::string bytes = SettingsBytes();
  // The search goes on two bytes after each hit, which steps over the pair just found.
  std::size_t line_ends = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
       at = bytes.find("\r\n", at + 2))
    ++line_ends;
  // Eight is the section line plus the seven entries. A line break that got through unescaped
  // would make it more, if it were a CR LF.
  EXPECT_EQ(line_ends, 8u);
  // Counting the single characters catches what the pair count misses. A lone line feed from
  // "-dA\n-dB" would leave eight pairs but make nine line feeds here.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 8);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 8);

  // A new store plays the part of the next program start: it begins empty and fills itself from
  // the file.
  TIniPropStorage restarted;
  restarted.Restore();
  EXPECT_EQ(restarted.StoredValues()[6].Value(), value);
  EXPECT_EQ(restarted.StoredValues()[0].Value(), "after");
}

// Some values have no line break but look like the stored form, such as a bare marker or a marker
// after blanks. Unless these were escaped too, reading would decode them into something else. The
// value with "[ORVA_MELOX]" on a line of its own would open a section if its line breaks reached
// the file.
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
  // This test isn't skipped where permission bits are ignored, unlike the folder and unreadable
  // file tests below, so the refusal to write has to hold for root as well.
  fs::permissions(SettingsPath(), fs::perms::owner_read | fs::perms::group_read);
  TIniPropStorage store;
  int saved = 0;
  store.SetOnSaveProperties([&](TIniPropStorage&) { ++saved; });
  store.Restore();
  EXPECT_EQ(store.StoredValues()[0].Value(), "Ant");
  // The value is changed so that a write would alter the file and be seen in the final comparison.
  store.StoredValues()[0].SetValue("Gradle");
  EXPECT_NO_THROW(store.Save());
  // Closing saves once more, and that save has to fail just as quietly.
  EXPECT_NO_THROW(store.FormClosed(CloseAction::kFree));
  EXPECT_EQ(saved, 0);  // the first write failed, so the handler was skipped
  EXPECT_EQ(SettingsBytes(), before);
}

TEST_F(SettingsStoreTest, FolderInTheFilesPlaceCountsAsNoFileAndIsNotWritten) {
  // The folder has the settings file's exact name, so it stands where a save would put the file.
  fs::create_directory(SettingsPath());
  TIniPropStorage store;
  int restored = 0;
  int saved = 0;
  store.SetOnRestoreProperties([&](TIniPropStorage&) { ++restored; });
  store.SetOnSaveProperties([&](TIniPropStorage&) { ++saved; });
  EXPECT_NO_THROW(store.Restore());
  // The restore handler still runs, as it does without a file. The save handler below does not,
  // because it follows successful writes.
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(StoredValuesOf(store), Values(7, ""));
  EXPECT_NO_THROW(store.Save());
  EXPECT_EQ(saved, 0);
  EXPECT_TRUE(fs::is_directory(SettingsPath()));
  // The folder must also stay empty: a save must not leave a file inside it.
  EXPECT_TRUE(fs::is_empty(SettingsPath()));
}

TEST_F(SettingsStoreTest, ReadOnlyFolderGetsNoFileAndNoError) {
  if (test::PermissionsIgnored())
    GTEST_SKIP() << "permission bits refuse nothing here (root, or Windows)";
  // The process can still enter and list the folder but can't create anything in it, so the very
  // first write fails.
  fs::permissions(folder_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  TIniPropStorage store;
  EXPECT_NO_THROW(store.Save());
  // The rights are given back before the check, so that the folder can be examined and later
  // removed.
  fs::permissions(folder_.path(), fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(SettingsPath()));
}

// The message of the error `action` throws, or "" when it throws none.
template <typename Action>
std::string FileOpenErrorOf(Action action) {
  // An error of another type is not caught here and fails the test. The empty string for "no
  // error" lets the callers compare with the expected message in one step.
  try {
    action();
  } catch (const FileOpenError& error) {
    return error.what();
  }
  return "";
}

TEST_F(SettingsStoreTest, UnreadableFileStopsRestoreAndSaveWithFileOpenError) {
  if (test::PermissionsIgnored())
    GTEST_SKIP() << "permission bits refuse nothing here (root, or Windows)";
  const std::string before = Lines({"[ORVA_MELOX]", "BuildSystem=Ant"});
  WriteSettings(before);
  // With the write right alone, the file exists but can't be opened for reading. A save needs to
  // read it too, as it must keep the other contents, so it stops instead of replacing the file
  // with seven bare entries.
  fs::permissions(SettingsPath(), fs::perms::owner_write);
  TIniPropStorage store;
  int events = 0;
  store.SetOnRestoreProperties([&](TIniPropStorage&) { ++events; });
  store.SetOnSaveProperties([&](TIniPropStorage&) { ++events; });
  // The message carries the bare file name and not the folder the store remembers. The system's
  // text can be spelled out because the test is skipped on Windows.
  const std::string expected = "Unable to open file \"ORVA_MELOX.ini\": Permission denied";
  EXPECT_EQ(FileOpenErrorOf([&] { store.Restore(); }), expected);
  EXPECT_EQ(FileOpenErrorOf([&] { store.Save(); }), expected);
  // The close hook passes it on too, and the destruction hook stays attached for a later try.
  EXPECT_EQ(FileOpenErrorOf([&] { store.FormClosed(CloseAction::kFree); }), expected);
  EXPECT_TRUE(store.DestructionHookAttached());
  // The error leaves both operations before their handlers, so a window would neither take over
  // empty values nor copy its own into the store.
  EXPECT_EQ(events, 0);
  EXPECT_EQ(StoredValuesOf(store), Values(7, ""));
  // The test itself needs the read right to compare the contents.
  fs::permissions(SettingsPath(), fs::perms::owner_all);
  EXPECT_EQ(SettingsBytes(), before);
}

TEST_F(SettingsStoreTest, FileTooLargeToReadStopsRestoreAndSaveWithFileOpenError) {
  // A sparse file one byte over the settings file's limit: refused before anything is read, even
  // for root.
  { std::ofstream create(SettingsPath(), std::ios::binary); }
  // Growing the file this way writes no data, so the test stays fast whatever the limit is. The
  // stream above is closed by its own block before the size is changed.
  fs::resize_file(SettingsPath(), kMaxSettingsFileSize + 1);
  TIniPropStorage store;
  // The reason is taken from the platform layer because its wording differs between systems.
  const std::string expected = "Unable to open file \"ORVA_MELOX.ini\": " +
                               platform::ErrorText(test::native_error::kFileTooLarge);
  EXPECT_EQ(FileOpenErrorOf([&] { store.Restore(); }), expected);
  EXPECT_EQ(FileOpenErrorOf([&] { store.Save(); }), expected);
  // The size is compared rather than the bytes, since reading the file back would mean loading
  // more than the limit.
  EXPECT_EQ(fs::file_size(SettingsPath()), kMaxSettingsFileSize + 1);
}

// ---------------------------------------------------------------------------------------------
// Names of stored values.

TEST(StoredValuesTest, DuplicateNameIsRefusedIgnoringCase) {
  // These tests neither restore nor save, so they do without the folder fixture.
  TIniPropStorage store;
  // This is a reference to the store's own list, so the changes below act on the store.
  TStoredValues& values = store.StoredValues();
  try {
    // The name clashes with entry 0, which is BuildSystem. The line after it is reached if no
    // error comes, and then fails the test.
    values[1].SetName("buildSYSTEM");
    FAIL() << "no error";
  } catch (const DuplicateNameError& error) {
    EXPECT_STREQ(error.what(), "String list does not allow duplicates");
  }
  // The check comes before the change, so a refused name leaves the entry as it was. The refused
  // Add below likewise leaves the count at seven.
  EXPECT_EQ(values[1].Name(), "NdkPath");
  EXPECT_THROW(values.Add("TARGETCPU"), DuplicateNameError);
  EXPECT_EQ(values.Count(), 7u);
}

TEST(StoredValuesTest, OwnNameEmptyNamesAndOtherLettersAreAllowed) {
  TIniPropStorage store;
  TStoredValues& values = store.StoredValues();
  // An entry is not compared with itself; otherwise a name could not be changed in its case alone.
  values[1].SetName("NDKPATH");  // itself, in other letters
  EXPECT_EQ(values[1].Name(), "NDKPATH");
  values[2].SetName("");
  // Empty names are exempt from the check, so several entries may be without one at the same time.
  values[3].SetName("");
  EXPECT_EQ(values[3].Name(), "");
  // The two names differ in their last byte, BC here and 9C below. Folding A-Z makes "Libraries"
  // and "LIBRARIES" equal but leaves those bytes alone, so the names don't clash.
  values[4].SetName("Libraries\xC3\xBC");
  EXPECT_NO_THROW(values[5].SetName("LIBRARIES\xC3\x9C"));  // only A-Z count as one letter
}

TEST_F(SettingsStoreTest, DuplicateNameInTheSaveHandlerIsDropped) {
  TIniPropStorage store;
  // The handler runs after the seven writes. Its first change stays in the store without reaching
  // the file; its second throws, which skips the third.
  store.SetOnSaveProperties([](TIniPropStorage& sender) {
    sender.StoredValues()[0].SetValue("copied");
    sender.StoredValues()[1].SetName("BuildSystem");
    sender.StoredValues()[1].SetValue("never");
  });
  EXPECT_NO_THROW(store.Save());
  // The file holds the empty values from before the handler, and Save keeps the naming error to
  // itself.
  EXPECT_EQ(SettingsBytes(), kFirstFile);
  EXPECT_EQ(store.StoredValues()[0].Value(), "copied");
  EXPECT_EQ(store.StoredValues()[1].Value(), "");
}

// ---------------------------------------------------------------------------------------------
// The window's handlers, as copies between the stored values and the configuration table.

TEST(StoredConfigurationTest, RestoreCopyFillsKeyThenValueOfEachRow) {
  TIniPropStorage store;
  SetStoredValues(store, kSample);
  ConfigurationTable table;
  std::vector<std::pair<int, int>> changes;
  // The listener is set before the copy so that it sees each cell being written, in order, as a
  // column and row pair.
  table.SetChangeListener([&](int column, int row) { changes.emplace_back(column, row); });
  CopyStoredValuesToTable(store.StoredValues(), table);
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    // Table rows count from 1 and list entries from 0. EntryIndex turns one into the other, so row
    // 1 belongs to BuildSystem and row 7 to CustomOptions.
    EXPECT_EQ(table.Key(row), kConfigurationKeys[EntryIndex(row)]);
    EXPECT_EQ(table.Value(row), kSample[EntryIndex(row)]);
  }
  // Seven rows with two cells each make 14 changes. The assertion is fatal because the lines below
  // index into the list.
  ASSERT_EQ(changes.size(), 14u);
  EXPECT_EQ(changes[0], std::make_pair(0, 1));
  EXPECT_EQ(changes[1], std::make_pair(1, 1));
  // Column 0 is the key and column 1 the value, so the last change is the value of row 7.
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
  // The key in row 3 is now NdkPath in other letters, which is already the name of the second
  // entry.
  clashing.SetCell(kKeyColumn, 3, "ndkpath");
  for (int row = kFirstRow; row <= kLastRow; ++row)
    clashing.SetValue(row, "w" + std::to_string(row));
  EXPECT_THROW(CopyTableToStoredValues(clashing, store.StoredValues()), DuplicateNameError);
  // Rows 1 and 2 were copied before the error and stay copied, as nothing is undone. Row 3 fails
  // at its name, so v3 and the rows after it keep their old values.
  EXPECT_EQ(StoredValuesOf(store), (Values{"w1", "w2", "v3", "v4", "v5", "v6", "v7"}));
  EXPECT_EQ(store.StoredValues()[2].Name(), "SdkPath");
}

// A window's worth of wiring: the grid is the table, the handlers are the two copies.
class SettingsCloseTest : public InWorkingFolder {
 protected:
  void SetUp() override {
    // The base has to run first: it moves into the test's folder.
    InWorkingFolder::SetUp();
    // The store takes its file's folder when it is made, so it is made once the test is in its
    // folder.
    store_.emplace();
    store_->SetOnRestoreProperties(
        [this](TIniPropStorage& sender) { CopyStoredValuesToTable(sender.StoredValues(), grid_); });
    store_->SetOnSaveProperties([this](TIniPropStorage& sender) {
      // The count goes up before the copy, so it tells how often the handler was reached, even if
      // the copy were to throw.
      ++saves_;
      // The handler runs after the writes. What the grid holds now therefore goes into the store
      // and reaches the file with the next save, not with this one.
      CopyTableToStoredValues(grid_, sender.StoredValues());
    });
  }
  // What reading a project does to the grid.
  void FillGrid(const Values& values) {
    // This touches the grid alone; the store keeps its values until a save handler copies them
    // over. Seven values are needed, one for each row.
    for (int row = kFirstRow; row <= kLastRow; ++row) grid_.SetValue(row, values[EntryIndex(row)]);
  }
  Values Grid() const {
    Values values;
    for (int row = kFirstRow; row <= kLastRow; ++row) values.emplace_back(grid_.Value(row));
    return values;
  }

  ConfigurationTable grid_;
  // Members are destroyed in reverse order, so the store goes before the grid that its handlers
  // refer to. It is optional because it can't be built until SetUp has changed the folder.
  std::optional<TIniPropStorage> store_;
  int saves_ = 0;
};

const Values kStartValues = {"Ant", "/ndk1", "/sdk1", "a.so", "/lib1", "arm", "-O1"};
const std::string kStartFile =
    Lines({"[ORVA_MELOX]", "BuildSystem=Ant", "NdkPath=/ndk1", "SdkPath=/sdk1", "Filename=a.so",
           "Libraries=/lib1", "TargetCPU=arm", "CustomOptions=-O1"});
// Each value differs from its counterpart in kStartValues, so a mixture of the two sets would be
// noticed. The line feed in the last one forces the escaped form in the file.
const Values kGridValues = {"Gradle", "/ndk2", "/sdk2", "b.so", "/lib2", "x86", "-dA\n-dB"};
const std::string kGridFile =
    Lines({"[ORVA_MELOX]", "BuildSystem=Gradle", "NdkPath=/ndk2", "SdkPath=/sdk2", "Filename=b.so",
           "Libraries=/lib2", "TargetCPU=x86", "CustomOptions=\\escaped:-dA\\n-dB"});

TEST_F(SettingsCloseTest, CreationRestoresTheGrid) {
  WriteSettings(kStartFile);
  // Creating the window restores the store, and the restore handler then fills the grid.
  store_->FormCreated();
  EXPECT_EQ(Grid(), kStartValues);
  // The key column is filled from the names of the stored entries, along with the values.
  EXPECT_EQ(grid_.Key(6), "TargetCPU");
}

TEST_F(SettingsCloseTest, CloseLeavesTheGridsValuesAfterTwoSaves) {
  WriteSettings(kStartFile);
  store_->FormCreated();
  FillGrid(kGridValues);

  // This save writes the store's values from start-up, and its handler then copies the grid into
  // the store. That is why a second save is needed before the grid's values are on disk.
  store_->Save();                          // FormClose
  EXPECT_EQ(SettingsBytes(), kStartFile);  // the first save still carries the start-up values

  // The second save carries the values that the first one's handler copied. With this close action
  // the destruction hook is detached too, as the saving is done.
  store_->FormClosed(CloseAction::kFree);
  EXPECT_EQ(SettingsBytes(), kGridFile);
  EXPECT_FALSE(store_->DestructionHookAttached());
  EXPECT_EQ(saves_, 2);

  FillGrid(kStartValues);
  store_->FormDestroying();  // detached: no third save
  // The counter is what would show a third save. The file alone would not, because such a save
  // would write kGridValues once more before its handler copied the changed grid.
  EXPECT_EQ(saves_, 2);
  EXPECT_EQ(SettingsBytes(), kGridFile);

  TIniPropStorage next_start;
  next_start.Restore();
  EXPECT_EQ(StoredValuesOf(next_start), kGridValues);
}

TEST_F(SettingsCloseTest, FirstStartClosedAtOnceLeavesThe99ByteFile) {
  // There is no file at this point, so the grid is filled with empty values and the two saves have
  // nothing else to write.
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
  // Without IN_NONBLOCK, reading an empty queue would wait for the next event and Take would not
  // return.
  explicit ReplacementCounter(const fs::path& folder)
      : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // IN_MOVED_TO reports a file renamed into the folder, IN_CLOSE_WRITE one that was written in
    // place and closed. Watching the folder and not the file matters, because a watch on the file
    // would stay with the old one after a replacement.
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  // The object owns its descriptor; a copy would close it a second time.
  ReplacementCounter(const ReplacementCounter&) = delete;
  ReplacementCounter& operator=(const ReplacementCounter&) = delete;
  ~ReplacementCounter() {
    if (fd_ >= 0) close(fd_);
  }
  bool Watching() const { return fd_ >= 0; }

  // How often `name` was written since the last call, in place or by a new file moved over it.
  int Take(const std::string& name) {
    int count = 0;
    // The buffer is read through inotify_event pointers, so it needs that type's alignment.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      ssize_t length = read(fd_, buffer, sizeof buffer);
      // An empty queue makes the read fail at once, which is the normal end of the loop.
      if (length <= 0) return count;
      // One read can return several events of different lengths, so they have to be walked one at
      // a time.
      for (ssize_t at = 0; at < length;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // The name is checked because a temporary file closed in the same folder raises an event
        // too, under its own name. An event with len 0 carries no name that could be read.
        if (event->len > 0 && name == event->name) ++count;
        // Each event is a fixed header followed by len bytes for the name, padding included, so
        // both parts have to be stepped over.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  // A negative value means that inotify could not be started; Watching reports this, and the test
  // using the counter is skipped.
  int fd_;
};

TEST_F(SettingsCloseTest, EverySingleValueRewritesTheFile) {
  ReplacementCounter counter(folder_.path());
  if (!counter.Watching()) GTEST_SKIP() << "no inotify here";
  WriteSettings(kStartFile);
  // The test's own write of the start file has been counted as well. Taking the count here throws
  // it away.
  counter.Take(kFile);

  store_->FormCreated();
  EXPECT_EQ(counter.Take(kFile), 0);  // restoring only reads
  FillGrid(kGridValues);
  store_->Save();  // FormClose
  // Each of the seven values is written to disk separately, so one save replaces the file seven
  // times. The closing save below does the same, even for values that the first had already
  // written.
  EXPECT_EQ(counter.Take(kFile), 7);
  store_->FormClosed(CloseAction::kFree);
  EXPECT_EQ(counter.Take(kFile), 7);
  store_->FormDestroying();
  // The hook was detached by the close, so destroying the window writes nothing.
  EXPECT_EQ(counter.Take(kFile), 0);
  EXPECT_EQ(SettingsBytes(), kGridFile);
}
#endif

TEST_F(SettingsCloseTest, CloseActionsOtherThanFreeDoNotSave) {
  WriteSettings(kStartFile);
  store_->FormCreated();
  // The grid is given new values, so that a save would have something to copy into the store.
  FillGrid(kGridValues);
  for (CloseAction action : {CloseAction::kNone, CloseAction::kHide, CloseAction::kMinimize})
    store_->FormClosed(action);
  EXPECT_EQ(saves_, 0);
  // The window lives on after these actions, so the hook must stay for the save that is still to
  // come.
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
  // With no close before it, the destruction itself does the saving. It saves once, so the file
  // gets the restored values and the grid's values get no further than the store.
  store_->FormDestroying();
  EXPECT_EQ(saves_, 1);
  EXPECT_FALSE(store_->DestructionHookAttached());
  // The values are the old ones, but the file was still written out anew, which puts an empty line
  // between [Keep] and the settings section.
  EXPECT_EQ(SettingsBytes(), Lines({"[Keep]", "k=1", ""}) + kStartFile);
  // The first call detached the hook, so calling again does nothing.
  store_->FormDestroying();
  EXPECT_EQ(saves_, 1);
}

// ---------------------------------------------------------------------------------------------
// What the window saves on close is what its next start shows, however often it restarts.

struct RoundTripCase {
  const char* name;
  // The framework finds this function when it prints a test parameter. Without it, a failure would
  // show the bytes of the struct.
  friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
  // Seven values, one for each row of the grid, in the order of the stored entries.
  Values values;
};

class StoredRoundTripTest : public SettingsCloseTest,
                            public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(StoredRoundTripTest, CloseThenRestartGivesTheValuesBack) {
  const Values& values = GetParam().values;
  store_->FormCreated();
  FillGrid(values);
  // Both saves are needed here: this one writes the empty start values and takes the grid over,
  // and the close puts the grid's values into the file.
  store_->Save();
  store_->FormClosed(CloseAction::kFree);
  const std::string first_file = SettingsBytes();

  // Three more starts, each closed at once: nothing wears off, and the file stays the same.
  for (int start = 0; start < 3; ++start) {
    // The grid and the store are new in each round, so nothing but the file connects one start
    // with the next. The grid is declared first because the store's handlers refer to it.
    ConfigurationTable grid;
    TIniPropStorage store;
    store.SetOnRestoreProperties(
        [&](TIniPropStorage& sender) { CopyStoredValuesToTable(sender.StoredValues(), grid); });
    store.SetOnSaveProperties(
        [&](TIniPropStorage& sender) { CopyTableToStoredValues(grid, sender.StoredValues()); });
    store.FormCreated();
    Values shown;
    for (int row = kFirstRow; row <= kLastRow; ++row) shown.emplace_back(grid.Value(row));
    // A mistake that loses one layer in each round, such as stripping a pair of quotes too many,
    // would show here at the latest after a few starts.
    EXPECT_EQ(shown, values) << "start " << start;
    store.Save();
    store.FormClosed(CloseAction::kFree);
    // The file must not grow either. "Ant" with its quotes is stored with a second pair and read
    // back with one, so the next save adds the same pair again and not a third.
    EXPECT_EQ(SettingsBytes(), first_file) << "start " << start;
  }
}

// Values such as ";x", "[x]" and "=x" look like a comment, a section or an entry, but stand behind
// their key on the line and so are read as values. FF 80 is not valid UTF-8 and has to come
// through as bytes. Where a row mixes quotes, blanks and line breaks, both written forms, quoted
// and escaped, are put to the test.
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

// ---------------------------------------------------------------------------------------------
// The command-line companion's read of a settings file.

TEST_F(SettingsStoreTest, ReadStoredConfigurationReadsLikeRestore) {
  // The file combines several rules: a section to be passed over with the same key in it, names in
  // other letters, quotes, blanks around "=" and an escaped value.
  WriteSettings(Lines({"[Other]", "NdkPath=wrong", "[orva_melox]", "buildsystem=\"Ant\"",
                       "NdkPath = /ndk ", "CustomOptions=\\escaped:-dA\\n-dB"}));
  ConfigurationTable table;
  // The file has no TargetCPU, and row 6 is its row. As with the store's restore, a missing entry
  // leaves the current value alone.
  table.SetValue(6, "kept");
  // This fills the table directly from the file, without a store or its events in between.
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
    // Whether the file counts as a settings file. The section alone isn't enough: with nothing but
    // Unknown=1 in it the answer is false, while a single known entry makes it true.
    bool found;
    // The expected value of row 2. "kept" is what the table held before, so it shows that the row
    // was not touched.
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
    // The loop runs inside one test, so the trace tells which text a failure belongs to.
    SCOPED_TRACE(c.text);
    ConfigurationTable table;
    table.SetValue(2, "kept");
    // The text is parsed here and handed over as a model; no file on disk is involved.
    EXPECT_EQ(TakeStoredConfiguration(IniFile::Parse(c.text), table), c.found);
    EXPECT_EQ(table.Value(2), c.ndk_path);
  }
}

TEST_F(SettingsStoreTest, ReadStoredConfigurationNeedsAnExistingFile) {
  ConfigurationTable table;
  // A missing file is an error here, whereas the store's Restore treats it as empty settings. The
  // reason comes from the platform layer, as its wording depends on the system.
  EXPECT_EQ(FileOpenErrorOf([&] { ReadStoredConfiguration("none.ini", table); }),
            "Unable to open file \"none.ini\": " +
                platform::ErrorText(test::native_error::kFileNotFound));
  // A folder of that name is an error here as well, with a reason of its own, although the store
  // counts it as no file.
  fs::create_directory(SettingsPath());
  EXPECT_EQ(FileOpenErrorOf([&] { ReadStoredConfiguration(kFile, table); }),
            "Unable to open file \"ORVA_MELOX.ini\": " +
                platform::ErrorText(test::native_error::kFolderInPlace));
  EXPECT_EQ(table.Value(1), "");
}

#ifdef __linux__
// A pipe or a device in place of the settings file is refused at once, never waited on.
TEST_F(SettingsStoreTest, PipeOrDeviceIsNotARegularFile) {
  // Opening a pipe for reading normally waits until someone opens the other end. No one does so
  // here, so a restore that simply opened it would hang the test.
  ASSERT_EQ(::mkfifo(SettingsPath().c_str(), 0600), 0);
  TIniPropStorage store;
  EXPECT_EQ(FileOpenErrorOf([&] { store.Restore(); }),
            "Unable to open file \"ORVA_MELOX.ini\": not a regular file");
  // This device delivers zero bytes without end, so it has to be refused by its kind and not by
  // reading up to a limit.
  EXPECT_EQ(FileOpenErrorOf([&] { ReadSettingsFile("/dev/zero"); }),
            "Unable to open file \"/dev/zero\": not a regular file");
  // The pipe must still be in its place: a refused restore doesn't remove or replace it.
  EXPECT_TRUE(fs::is_fifo(SettingsPath()));
}
#endif

}  // namespace
}  // namespace orva
