// `orva-transfer write` with backups: the naming rules on their own, then the program as a real
// process (each control, the suffix, the environment variables, the dry run, refusals, the walk,
// a kill at each step), and the write as an ordinary user beside another one in a shared folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backups.h"
#include "commands.h"
#include "process_runner.h"
#include "test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "other_user.h"
#include "small_disk.h"
#include "traced_process.h"
#endif

namespace orva {
namespace {

// Names as the program prints them: Windows gives full names its own separators, so there the
// tests compare with one kind.
std::string OneSeparator(std::string text) {
#ifdef _WIN32
  std::replace(text.begin(), text.end(), '/', '\\');
#endif
  return text;
}

namespace fs = std::filesystem;
using test::Fixture;
using test::ProcessResult;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// ---------------------------------------------------------------------------------------------
// The naming rules

TEST(BackupControlTest, WordsAndTheirUnambiguousBeginnings) {
  const std::pair<const char*, BackupControl> found[] = {
      {"none", BackupControl::kNone},
      {"off", BackupControl::kNone},
      {"simple", BackupControl::kSimple},
      {"never", BackupControl::kSimple},
      {"existing", BackupControl::kExisting},
      {"nil", BackupControl::kExisting},
      {"numbered", BackupControl::kNumbered},
      {"t", BackupControl::kNumbered},
      {"nu", BackupControl::kNumbered},
      {"no", BackupControl::kNone},
      {"ne", BackupControl::kSimple},
      {"ni", BackupControl::kExisting},
      {"e", BackupControl::kExisting},
      {"s", BackupControl::kSimple},
      {"o", BackupControl::kNone},
  };
  for (const auto& [word, control] : found) {
    BackupControl matched = BackupControl::kNone;
    EXPECT_EQ(cli::MatchBackupControl(word, matched), cli::ControlMatch::kFound) << word;
    EXPECT_EQ(matched, control) << word;
  }
  BackupControl unused;
  for (const char* word : {"n", ""}) {
    EXPECT_EQ(cli::MatchBackupControl(word, unused), cli::ControlMatch::kAmbiguous) << word;
  }
  for (const char* word : {"x", "nonE", "simple ", "numberedx", "T"}) {
    EXPECT_EQ(cli::MatchBackupControl(word, unused), cli::ControlMatch::kInvalid) << word;
  }
}

TEST(BackupControlTest, ErrorListsTheValidWords) {
  EXPECT_EQ(cli::BackupControlError(cli::ControlMatch::kInvalid, "x", "--backup"),
            "invalid argument 'x' for '--backup'\n"
            "Valid arguments are:\n"
            "  - 'none', 'off'\n"
            "  - 'simple', 'never'\n"
            "  - 'existing', 'nil'\n"
            "  - 'numbered', 't'\n");
  EXPECT_EQ(
      cli::BackupControlError(cli::ControlMatch::kAmbiguous, "n", "$VERSION_CONTROL").substr(0, 46),
      "ambiguous argument 'n' for '$VERSION_CONTROL'\n");
}

TEST(BackupSuffixTest, OnlyASuffixThatStaysInTheFolder) {
  EXPECT_EQ(cli::BackupSuffix(".bak"), ".bak");
  EXPECT_EQ(cli::BackupSuffix("~"), "~");
  EXPECT_EQ(cli::BackupSuffix(" old\n\x1B"), " old\n\x1B");
  for (const char* suffix : {"", "/x", "../x", "a/"}) EXPECT_EQ(cli::BackupSuffix(suffix), "~");
#ifdef _WIN32
  for (const char* suffix : {"\\x", "a:b"}) EXPECT_EQ(cli::BackupSuffix(suffix), "~");
#endif
}

struct NameCase {
  const char* name;
  BackupControl control;
  std::vector<std::string> entries;
  std::string backup;
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class BackupNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(BackupNameTest, NamedAsGnuNamesIt) {
  const BackupPolicy policy{GetParam().control, ".bak"};
  EXPECT_EQ(BackupBaseName(policy, "app.lpi", GetParam().entries), GetParam().backup);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BackupNameTest,
    ::testing::Values(
        NameCase{"SimpleTakesTheSuffix", BackupControl::kSimple, {"app.lpi.~1~"}, "app.lpi.bak"},
        NameCase{"NumberedStartsAtOne",
                 BackupControl::kNumbered,
                 {"app.lpi", "app.lpi.bak"},
                 "app.lpi.~1~"},
        NameCase{"NumberedOneMoreThanTheHighest",
                 BackupControl::kNumbered,
                 {"app.lpi.~2~", "app.lpi.~10~", "app.lpi.~9~"},
                 "app.lpi.~11~"},
        NameCase{"NumberedCarries", BackupControl::kNumbered, {"app.lpi.~999~"}, "app.lpi.~1000~"},
        NameCase{"NumberedPastAnyIntegerWidth",
                 BackupControl::kNumbered,
                 {"app.lpi.~99999999999999999999999~"},
                 "app.lpi.~100000000000000000000000~"},
        // Not numbered backups of this file: other names, a leading zero, no digits, a tail.
        NameCase{"OthersAreNoNumbers",
                 BackupControl::kNumbered,
                 {"other.lpi.~5~", "app.lpi.~05~", "app.lpi.~~", "app.lpi.~3~x", "app.lpi.~3",
                  "app.lpi~.~4~", "xapp.lpi.~6~", "app.lpi.~-7~"},
                 "app.lpi.~1~"},
        NameCase{"ExistingWithoutNumberedIsSimple",
                 BackupControl::kExisting,
                 {"app.lpi~", "app.lpi.bak"},
                 "app.lpi.bak"},
        NameCase{"ExistingWithNumberedIsNumbered",
                 BackupControl::kExisting,
                 {"app.lpi.~4~"},
                 "app.lpi.~5~"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The program

constexpr char kOldProperties[] = "# mine\nstorePassword=s3cret\nsdk.dir=/old\n";

class CliBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source_ = Place("source.lpi", "source/source.lpi");
    demo_ = Place("demo.lpi", "demo/app/app.lpi");
    old_demo_ = ReadBytes(demo_);
    // As the companion names it: without the ".." it opens it by.
    properties_ = temp_.File("demo/local.properties");
    WriteBytes(temp_.path() / "demo" / "local.properties", kOldProperties);
  }

  std::string Place(const std::string& fixture, const std::string& relative) {
    fs::create_directories((temp_.path() / relative).parent_path());
    fs::copy_file(Fixture(fixture), temp_.path() / relative);
    return temp_.File(relative);
  }

  // orva-transfer with `args`, the two variables of the backups set only as `version_control`
  // and `suffix` say.
  ProcessResult Transfer(const std::vector<std::string>& args,
                         std::optional<std::string> version_control = std::nullopt,
                         std::optional<std::string> suffix = std::nullopt) {
    test::ProcessOptions options;
    options.environment = {{"VERSION_CONTROL", version_control}, {"SIMPLE_BACKUP_SUFFIX", suffix}};
    return test::RunProcess(ORVA_TRANSFER_EXE, args, test::Utf8Name(temp_.path()), options);
  }

  // `write --from SOURCE DEMO OPTIONS...`: options may follow the targets.
  std::vector<std::string> WriteArgs(const std::vector<std::string>& options) const {
    std::vector<std::string> args = {"write", "--from", source_, demo_};
    args.insert(args.end(), options.begin(), options.end());
    return args;
  }

  // Every file under the demo's folder with its bytes.
  std::map<std::string, std::string> Files() const {
    std::map<std::string, std::string> files;
    const fs::path root = temp_.path() / "demo";
    for (const auto& item : fs::recursive_directory_iterator(root)) {
      if (!item.is_regular_file()) continue;
      const std::u8string name = fs::relative(item.path(), root).generic_u8string();
      files[std::string(name.begin(), name.end())] = ReadBytes(item.path());
    }
    return files;
  }

  TempDir temp_;
  std::string source_;
  std::string demo_;
  std::string old_demo_;
  std::string properties_;
};

struct ControlCase {
  const char* name;
  std::vector<std::string> options;
  std::optional<std::string> version_control;
  std::optional<std::string> suffix;
  std::vector<std::string> existing;  // older backups already there, below demo/
  // The backups the write makes, below demo/: of app/app.lpi, then of local.properties.
  std::vector<std::string> made;
  friend void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }
};

class CliBackupControlTest : public CliBackupTest,
                             public ::testing::WithParamInterface<ControlCase> {};

// Each backup holds the old bytes of its file; older backups and every other file stay.
TEST_P(CliBackupControlTest, KeepsTheOldFilesUnderTheirBackupNames) {
  const ControlCase& c = GetParam();
#ifdef _WIN32
  if (std::string_view(c.name) == "OddSuffix") {
    GTEST_SKIP() << "Windows takes no control character in a name";
  }
#endif
  for (const std::string& older : c.existing) WriteBytes(temp_.path() / "demo" / older, "older");
  std::map<std::string, std::string> expected = Files();

  ProcessResult run = Transfer(WriteArgs(c.options), c.version_control, c.suffix);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::map<std::string, std::string> files = Files();
  ASSERT_EQ(files.count("app/app.lpi"), 1u);
  EXPECT_NE(files["app/app.lpi"], old_demo_);
  EXPECT_NE(files["local.properties"], kOldProperties);
  expected["app/app.lpi"] = files["app/app.lpi"];
  expected["local.properties"] = files["local.properties"];
  if (c.made.size() == 2) {
    expected[c.made[0]] = old_demo_;
    expected[c.made[1]] = kOldProperties;
  }
  EXPECT_EQ(files, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliBackupControlTest,
    ::testing::Values(
        ControlCase{"NoOption", {}, "numbered", ".env", {}, {}},
        ControlCase{"None", {"--backup=none"}, {}, {}, {}, {}},
        ControlCase{"Off", {"--backup=off"}, {}, {}, {}, {}},
        ControlCase{
            "Simple", {"--backup=simple"}, {}, {}, {}, {"app/app.lpi~", "local.properties~"}},
        ControlCase{"Never",
                    {"--backup=never"},
                    {},
                    {},
                    {"app/app.lpi.~1~"},
                    {"app/app.lpi~", "local.properties~"}},
        ControlCase{"Numbered",
                    {"--backup=numbered"},
                    {},
                    {},
                    {},
                    {"app/app.lpi.~1~", "local.properties.~1~"}},
        ControlCase{"T",
                    {"--backup=t"},
                    {},
                    {},
                    {"app/app.lpi.~2~", "app/app.lpi.~9~", "app/app.lpi.~10~"},
                    {"app/app.lpi.~11~", "local.properties.~1~"}},
        ControlCase{"Existing",
                    {"--backup=existing"},
                    {},
                    {},
                    {"local.properties.~1~"},
                    {"app/app.lpi~", "local.properties.~2~"}},
        ControlCase{"Nil",
                    {"--backup=nil"},
                    {},
                    {},
                    {"app/app.lpi.~3~"},
                    {"app/app.lpi.~4~", "local.properties~"}},
        ControlCase{"Abbreviated",
                    {"--backup=nu"},
                    {},
                    {},
                    {},
                    {"app/app.lpi.~1~", "local.properties.~1~"}},
        ControlCase{"SimpleReplacesAnOlderSimpleBackup",
                    {"--backup=simple"},
                    {},
                    {},
                    {"app/app.lpi~"},
                    {"app/app.lpi~", "local.properties~"}},
        // -b and --backup take the control from VERSION_CONTROL, else "existing".
        ControlCase{"DashBIsExisting",
                    {"-b"},
                    {},
                    {},
                    {"local.properties.~1~"},
                    {"app/app.lpi~", "local.properties.~2~"}},
        ControlCase{"DashBTakesVersionControl",
                    {"-b"},
                    "numbered",
                    {},
                    {},
                    {"app/app.lpi.~1~", "local.properties.~1~"}},
        ControlCase{"BareBackupTakesVersionControl",
                    {"--backup"},
                    "never",
                    {},
                    {"app/app.lpi.~1~"},
                    {"app/app.lpi~", "local.properties~"}},
        ControlCase{"EmptyWordTakesVersionControl",
                    {"--backup="},
                    "t",
                    {},
                    {},
                    {"app/app.lpi.~1~", "local.properties.~1~"}},
        ControlCase{"EmptyVersionControlIsExisting",
                    {"-b"},
                    "",
                    {},
                    {},
                    {"app/app.lpi~", "local.properties~"}},
        ControlCase{"WordOverVersionControl",
                    {"--backup=simple"},
                    "numbered",
                    {},
                    {},
                    {"app/app.lpi~", "local.properties~"}},
        // The suffix: -S asks for backups itself; SIMPLE_BACKUP_SUFFIX, else "~".
        ControlCase{"SuffixAsksForBackups",
                    {"-S", ".bak"},
                    {},
                    {},
                    {},
                    {"app/app.lpi.bak", "local.properties.bak"}},
        ControlCase{
            "SuffixJoined", {"-S.orig"}, {}, {}, {}, {"app/app.lpi.orig", "local.properties.orig"}},
        ControlCase{"LongSuffix",
                    {"--suffix=.old"},
                    {},
                    {},
                    {},
                    {"app/app.lpi.old", "local.properties.old"}},
        ControlCase{"LongSuffixApart",
                    {"--suffix", ".old"},
                    {},
                    {},
                    {},
                    {"app/app.lpi.old", "local.properties.old"}},
        ControlCase{"SuffixFromTheEnvironment",
                    {"-b"},
                    {},
                    ".env",
                    {},
                    {"app/app.lpi.env", "local.properties.env"}},
        ControlCase{"SuffixOptionOverTheEnvironment",
                    {"-S", ".opt"},
                    {},
                    ".env",
                    {},
                    {"app/app.lpi.opt", "local.properties.opt"}},
        ControlCase{"SuffixLeavingTheFolderIsTilde",
                    {"-S", "/../../evil"},
                    {},
                    {},
                    {},
                    {"app/app.lpi~", "local.properties~"}},
        ControlCase{
            "EmptySuffixIsTilde", {"-b"}, {}, "", {}, {"app/app.lpi~", "local.properties~"}},
        ControlCase{"OddSuffix",
                    {"-S", ".\n\x1B[1m \xC5\x81"},
                    {},
                    {},
                    {},
                    {"app/app.lpi.\n\x1B[1m \xC5\x81", "local.properties.\n\x1B[1m \xC5\x81"}},
        ControlCase{"NumberedIgnoresTheSuffix",
                    {"--backup=numbered", "-S", ".bak"},
                    {},
                    {},
                    {},
                    {"app/app.lpi.~1~", "local.properties.~1~"}},
        ControlCase{"NoneDespiteASuffix", {"-S", ".bak", "--backup=none"}, {}, {}, {}, {}},
        // As in GNU cp, -b and a bare --backup after a control word keep the word given.
        ControlCase{"DashBKeepsTheControlGiven",
                    {"--backup=numbered", "-b"},
                    {},
                    {},
                    {},
                    {"app/app.lpi.~1~", "local.properties.~1~"}},
        ControlCase{"BareBackupKeepsTheControlGiven",
                    {"--backup=simple", "--backup"},
                    "numbered",
                    {},
                    {},
                    {"app/app.lpi~", "local.properties~"}}),
    [](const auto& info) { return std::string(info.param.name); });

#ifndef _WIN32
// The backup has its file's permissions.
TEST_F(CliBackupTest, BackupHasTheFilesMode) {
  ASSERT_EQ(::chmod(demo_.c_str(), 0640), 0);
  ASSERT_EQ(::chmod(properties_.c_str(), 0600), 0);
  ProcessResult run = Transfer(WriteArgs({"-b"}));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  struct stat info;
  ASSERT_EQ(::stat((demo_ + "~").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  ASSERT_EQ(::stat((properties_ + "~").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}
#endif

// A local.properties that was not there gets no backup.
TEST_F(CliBackupTest, NewLocalPropertiesGetsNoBackup) {
  fs::remove(temp_.path() / "demo" / "local.properties");
  ProcessResult run = Transfer(WriteArgs({"--backup=numbered"}));
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::map<std::string, std::string> files = Files();
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"app/app.lpi", "app/app.lpi.~1~", "local.properties"}));
  EXPECT_EQ(files.at("app/app.lpi.~1~"), old_demo_);
}

struct WrongCallCase {
  const char* name;
  std::vector<std::string> options;
  std::optional<std::string> version_control;
  std::string message;  // how stderr begins
  std::optional<std::string> suffix = {};
  friend void PrintTo(const WrongCallCase& c, std::ostream* os) { *os << c.name; }
};

class CliBackupWrongCallTest : public CliBackupTest,
                               public ::testing::WithParamInterface<WrongCallCase> {};

// A control word that names none is a usage error, and nothing is written.
TEST_P(CliBackupWrongCallTest, UsageErrorAndNothingWritten) {
  const std::map<std::string, std::string> before = Files();
  ProcessResult run =
      Transfer(WriteArgs(GetParam().options), GetParam().version_control, GetParam().suffix);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind(GetParam().message, 0), 0u) << run.err;
  EXPECT_EQ(Files(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliBackupWrongCallTest,
    ::testing::Values(
        WrongCallCase{"InvalidWord",
                      {"--backup=sometimes"},
                      {},
                      "orva-transfer: invalid argument 'sometimes' for '--backup'\n"
                      "Valid arguments are:\n  - 'none', 'off'\n  - 'simple', 'never'\n"
                      "  - 'existing', 'nil'\n  - 'numbered', 't'\n"},
        WrongCallCase{"AmbiguousWord",
                      {"--backup=n"},
                      {},
                      "orva-transfer: ambiguous argument 'n' "
                      "for '--backup'\n"},
        WrongCallCase{"InvalidVersionControl",
                      {"-b"},
                      "sometimes",
                      "orva-transfer: invalid argument 'sometimes' for '$VERSION_CONTROL'\n"},
        WrongCallCase{"SuffixOfAProjectFile",
                      {"-S", ".lpi"},
                      {},
                      "orva-transfer: invalid backup suffix '.lpi': "
                      "backups would be taken for project files\n"
                      "Try 'orva-transfer --help' for more information.\n"},
        WrongCallCase{"SuffixOfAProjectFileInAnyCase",
                      {"--backup=existing", "--suffix=.old.CTPR"},
                      {},
                      "orva-transfer: invalid backup suffix '.old.CTPR': "
                      "backups would be taken for project files\n"},
        WrongCallCase{"SuffixOfAProjectFileFromTheEnvironment",
                      {"-b"},
                      {},
                      "orva-transfer: invalid backup suffix '.lpi' in $SIMPLE_BACKUP_SUFFIX: "
                      "backups would be taken for project files\n",
                      ".lpi"},
        WrongCallCase{"SuffixWithoutItsValue",
                      {"-S"},
                      {},
                      "orva-transfer: missing operand after '-S'\n"
                      "Try 'orva-transfer --help' for more information.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// VERSION_CONTROL counts only where a backup is asked for without a word.
TEST_F(CliBackupTest, VersionControlUnusedIsNotChecked) {
  ProcessResult run = Transfer(WriteArgs({}), "sometimes");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_FALSE(fs::exists(test::Utf8Path(demo_ + "~")));
  // Put back, so that the next write changes it (an unchanged file is left alone).
  WriteBytes(demo_, old_demo_);
  run = Transfer(WriteArgs({"--backup=simple"}), "sometimes");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(demo_ + "~"), old_demo_);
}

// GNU's spellings: letters bundled with the suffix, long options shortened.
TEST_F(CliBackupTest, BundledLettersAndShortenedOptions) {
  ProcessResult run = Transfer({"write", "-bS.old", "--fr", source_, demo_, "--verb"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(demo_ + ".old"), old_demo_);
  EXPECT_NE(run.out.find("written"), std::string::npos) << run.out;
  WriteBytes(demo_, old_demo_);
  run = Transfer({"write", "--from=" + source_, "--back=numbered", "--suf", ".x", demo_});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(fs::exists(test::Utf8Path(demo_ + ".~1~")));
  EXPECT_FALSE(fs::exists(test::Utf8Path(demo_ + ".x")));
}

// Numbered backups never take the suffix, so one that names project files does no harm there.
TEST_F(CliBackupTest, NumberedBackupsIgnoreAProjectFileSuffix) {
  ProcessResult run = Transfer(WriteArgs({"--backup=numbered", "-S", ".lpi"}));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(demo_ + ".~1~"), old_demo_);
  EXPECT_FALSE(fs::exists(test::Utf8Path(demo_ + ".lpi")));
}

TEST_F(CliBackupTest, DryRunNamesTheBackupsAndMakesNone) {
  WriteBytes(demo_ + ".~1~", "older");
  const std::map<std::string, std::string> before = Files();
  ProcessResult run = Transfer(WriteArgs({"--dry-run", "--backup=numbered"}));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(OneSeparator(run.out).find(
                OneSeparator("\n  backup: " + demo_ + ".~2~\n  backup: " + properties_ + ".~1~\n")),
            std::string::npos)
      << run.out;
  EXPECT_EQ(Files(), before);

  fs::remove(temp_.path() / "demo" / "local.properties");
  run = Transfer(WriteArgs({"--dry-run", "-b"}));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(OneSeparator(run.out).ends_with(OneSeparator("\n  backup: " + demo_ + ".~2~\n")))
      << run.out;
  EXPECT_EQ(OneSeparator(run.out).find(OneSeparator("backup: " + properties_)), std::string::npos)
      << run.out;
  run = Transfer(WriteArgs({"--dry-run"}));
  EXPECT_EQ(run.out.find("backup"), std::string::npos) << run.out;
}

// The dry run names the backups from the target as it was given, as it names the files.
TEST_F(CliBackupTest, DryRunNamesTheBackupsAsTheTargetWasGiven) {
  for (const std::string target : {"demo/app/app.lpi", "demo"}) {
    SCOPED_TRACE(target);
    ProcessResult run = Transfer({"write", "--dry-run", "-b", "--from", source_, target});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(OneSeparator(run.out).find(OneSeparator(
                  "\n  backup: demo/app/app.lpi~\n  backup: demo/local.properties~\n")),
              std::string::npos)
        << run.out;
  }
}

// A backup that cannot be made fails its demo before any of its files is replaced; the dry run
// says the same, and the other demos of the batch are written.
TEST_F(CliBackupTest, RefusedBackupFailsThatDemoAlone) {
  const std::string other = Place("demo.lpi", "other/app/app.lpi");
  for (const std::string& refused : {demo_ + "~", properties_ + "~"}) {
    SCOPED_TRACE(refused);
    fs::create_directory(test::Utf8Path(refused));
    const std::map<std::string, std::string> before = Files();
#ifdef _WIN32
    const std::string why = "Access denied.";
#else
    const std::string why = "Is a directory";
#endif
    const std::string reason = "Unable to create backup file \"" + refused + "\": " + why;
    ProcessResult dry = Transfer({"write", "-b", "--dry-run", "--from", source_, demo_});
    EXPECT_EQ(dry.exit_code, 1);
    EXPECT_EQ(OneSeparator(dry.err),
              OneSeparator("orva-transfer: " + demo_ + ": " + reason + "\n"));
    ProcessResult run = Transfer({"write", "-b", "--from", source_, demo_, other});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(OneSeparator(run.err), OneSeparator("orva-transfer: " + demo_ + ": " + reason +
                                                  "\norva-transfer: 1 written, 1 failed\n"));
    // Backups are all or nothing: the demo's own is not made either.
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(ReadBytes(other + "~"), ReadBytes(Fixture("demo.lpi")));
    fs::remove(test::Utf8Path(refused));
    fs::remove(test::Utf8Path(other + "~"));
    fs::copy_file(Fixture("demo.lpi"), test::Utf8Path(other), fs::copy_options::overwrite_existing);
  }
}

// A folder of demos never takes a backup for a demo: names must end in .lpi or .ctpr. Writing the
// folder again with numbered backups makes one backup of each file it replaces, none of backups;
// a file the write would leave as it is keeps its place and gets no backup.
TEST_F(CliBackupTest, FolderTargetLeavesBackupsOut) {
  const fs::path folder = temp_.path() / "demo";
  WriteBytes(folder / "app" / "app.lpi.bak", "not a demo");
  const std::vector<std::string> write = {"write",  "--verbose", "--backup=numbered",
                                          "--from", source_,     test::Utf8Name(folder)};
  for (const char* said : {": written\n", ": unchanged\n"}) {
    ProcessResult run = Transfer(write);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(OneSeparator(run.out), OneSeparator(demo_ + said));
  }
  // The demo as it was; its local.properties stays as the first write left it.
  WriteBytes(demo_, old_demo_);
  ProcessResult run = Transfer(write);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(OneSeparator(run.out), OneSeparator(demo_ + ": written\n"));
  std::vector<std::string> names;
  for (const auto& [name, bytes] : Files()) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"app/app.lpi", "app/app.lpi.bak", "app/app.lpi.~1~",
                                             "app/app.lpi.~2~", "local.properties",
                                             "local.properties.~1~"}));
  EXPECT_EQ(ReadBytes(demo_ + ".~1~"), old_demo_);
  EXPECT_EQ(ReadBytes(demo_ + ".~2~"), old_demo_);
  EXPECT_EQ(ReadBytes(properties_ + ".~1~"), kOldProperties);
}

// Each file is replaced at most once per run, and its backup holds its bytes from before the run:
// two project files sharing one local.properties, the same demo named twice, and the same write
// run again each leave the original bytes in the backups.
TEST_F(CliBackupTest, BackupsHoldTheBytesFromBeforeTheRun) {
  const std::string second = Place("demo.lpi", "demo/app/second.lpi");
  const std::string folder = test::Utf8Name(temp_.path() / "demo");
  struct RunCase {
    const char* name;
    std::vector<std::vector<std::string>> runs;
  };
  const RunCase cases[] = {
      {"SharedLocalProperties", {{"-b", "--from", source_, demo_, second}}},
      {"SharedLocalPropertiesInAWalk", {{"-b", "--from", source_, folder}}},
      {"SameDemoTwice", {{"-b", "--from", source_, demo_, demo_}}},
      {"SameWriteAgain", {{"-b", "--from", source_, folder}, {"-b", "--from", source_, folder}}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(demo_, old_demo_);
    WriteBytes(second, old_demo_);
    WriteBytes(properties_, kOldProperties);
    fs::remove(test::Utf8Path(demo_ + "~"));
    fs::remove(test::Utf8Path(second + "~"));
    fs::remove(test::Utf8Path(properties_ + "~"));
    for (std::vector<std::string> args : c.runs) {
      args.insert(args.begin(), "write");
      ProcessResult run = Transfer(args);
      EXPECT_EQ(run.exit_code, 0) << run.err;
    }
    EXPECT_EQ(ReadBytes(properties_ + "~"), kOldProperties);
    EXPECT_EQ(ReadBytes(demo_ + "~"), old_demo_);
    EXPECT_NE(ReadBytes(demo_), old_demo_);
  }
}

// The companion leaves a file whose bytes would not change alone, as install -C does: not
// replaced (the same inode, time and links), no backup; --verbose and the dry run say
// "unchanged". Of a demo with one file to change, only that one is replaced and backed up.
TEST_F(CliBackupTest, UnchangedFilesAreLeftAlone) {
  ASSERT_EQ(Transfer(WriteArgs({})).exit_code, 0);
#ifndef _WIN32
  const std::string link = temp_.File("demo/hard-link");
  fs::create_hard_link(test::Utf8Path(demo_), test::Utf8Path(link));
  struct stat demo_before;
  struct stat properties_before;
  ASSERT_EQ(::stat(demo_.c_str(), &demo_before), 0);
  ASSERT_EQ(::stat(properties_.c_str(), &properties_before), 0);
  auto expect_same = [](const std::string& name, const struct stat& before) {
    struct stat now;
    ASSERT_EQ(::stat(name.c_str(), &now), 0) << name;
    EXPECT_EQ(now.st_ino, before.st_ino) << name;
    EXPECT_EQ(now.st_nlink, before.st_nlink) << name;
    EXPECT_EQ(now.st_mtim.tv_sec, before.st_mtim.tv_sec) << name;
    EXPECT_EQ(now.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << name;
  };
#endif
  const std::map<std::string, std::string> before = Files();

  ProcessResult dry = Transfer(WriteArgs({"--dry-run", "-b"}));
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_NE(dry.out.find("\n  project file: unchanged\n"), std::string::npos) << dry.out;
  EXPECT_NE(dry.out.find(" (exists, unchanged, 2 other lines kept)\n"), std::string::npos)
      << dry.out;
  EXPECT_EQ(dry.out.find("backup"), std::string::npos) << dry.out;
  ProcessResult run = Transfer(WriteArgs({"--verbose", "-b"}));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, demo_ + ": unchanged\n");
  EXPECT_EQ(Files(), before);
#ifndef _WIN32
  expect_same(demo_, demo_before);
  expect_same(properties_, properties_before);
#endif

  // local.properties changed since: it alone is replaced, and backed up.
  WriteBytes(properties_, kOldProperties);
  run = Transfer(WriteArgs({"--verbose", "-b"}));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, demo_ + ": written\n");
  EXPECT_EQ(ReadBytes(properties_ + "~"), kOldProperties);
  EXPECT_FALSE(fs::exists(test::Utf8Path(demo_ + "~")));
#ifndef _WIN32
  expect_same(demo_, demo_before);
#endif
}

#ifndef _WIN32
// A kill at each step of a write with backups: every file is its old or its new self, and a
// backup is absent or a whole copy of the old file. A file the process had no time to remove is
// a hidden new file beside its target, never a changed one.
TEST_F(CliBackupTest, KillAtEachStepLeavesOldOrNewFiles) {
  const char* strace = "/usr/bin/strace";
  if (!fs::exists(strace)) GTEST_SKIP() << "no strace";
  const std::string old_properties = kOldProperties;
  int kills = 0;
  // Simple backups, and numbered ones beside an older numbered backup.
  for (const char* control : {"simple", "numbered"}) {
    SCOPED_TRACE(control);
    const bool numbered = std::string_view(control) == "numbered";
    const std::string demo_backup = numbered ? "app/app.lpi.~2~" : "app/app.lpi~";
    const std::string properties_backup = numbered ? "local.properties.~1~" : "local.properties~";
    const std::string option = std::string("--backup=") + control;
    fs::remove_all(temp_.path() / "demo");
    fs::create_directories(temp_.path() / "demo" / "app");
    WriteBytes(demo_, old_demo_);
    WriteBytes(temp_.path() / "demo" / "local.properties", old_properties);
    ASSERT_EQ(Transfer(WriteArgs({option})).exit_code, 0);
    const std::string new_demo = ReadBytes(demo_);
    const std::string new_properties = ReadBytes(properties_);
    auto reset = [&] {
      fs::remove_all(temp_.path() / "demo");
      fs::create_directories(temp_.path() / "demo" / "app");
      WriteBytes(demo_, old_demo_);
      WriteBytes(temp_.path() / "demo" / "local.properties", old_properties);
      if (numbered) WriteBytes(demo_ + ".~1~", "older");
    };

    // A new file has no name until it is complete; only one that must be moved over an old file
    // is named beside it first, so a kill just before that move may leave it.
    const std::string moves = "rename,renameat,renameat2";
    for (const std::string call : {"write", "fsync", "fchmod", "fchown", "linkat", moves.c_str()}) {
      for (int step = 1;; ++step) {
        SCOPED_TRACE(call + " " + std::to_string(step));
        ASSERT_LT(step, 100);
        reset();
        std::vector<std::string> write = {ORVA_TRANSFER_EXE};
        const std::vector<std::string> args = WriteArgs({option});
        write.insert(write.end(), args.begin(), args.end());
        const std::vector<std::string> command =
            test::Traced(call, call + ":signal=SIGKILL:when=" + std::to_string(step), "", write);
        const ProcessResult run = test::RunProcess(command[0], {command.begin() + 1, command.end()},
                                                   test::Utf8Name(temp_.path()));
        for (const auto& [name, bytes] : Files()) {
          SCOPED_TRACE(name);
          const std::string base = fs::path(name).filename().string();
          if (name == "app/app.lpi") {
            EXPECT_TRUE(bytes == old_demo_ || bytes == new_demo);
          } else if (name == "local.properties") {
            EXPECT_TRUE(bytes == old_properties || bytes == new_properties);
          } else if (name == demo_backup) {
            EXPECT_EQ(bytes, old_demo_);
          } else if (name == properties_backup) {
            EXPECT_EQ(bytes, old_properties);
          } else if (numbered && name == "app/app.lpi.~1~") {
            EXPECT_EQ(bytes, "older");
          } else {
            EXPECT_EQ(call, moves) << "left behind";
            EXPECT_TRUE(base.starts_with(".") && base.ends_with(".tmp"));
          }
        }
        if (run.exit_code == 0) break;
        // strace ends by the signal that ended the program.
        EXPECT_EQ(run.exit_code, -1) << run.err;
        ++kills;
        // Backups are all or nothing, and complete before either file is replaced: once either
        // file is new, both backups are whole.
        if (ReadBytes(demo_) == new_demo || ReadBytes(properties_) == new_properties) {
          EXPECT_EQ(ReadBytes(temp_.path() / "demo" / demo_backup), old_demo_);
          EXPECT_EQ(ReadBytes(temp_.path() / "demo" / properties_backup), old_properties);
        }
      }
    }
  }
  EXPECT_GT(kills, 20);
}

// Backups are all or nothing on a full disk too: a disk with room for the new files and the
// project file's backup but not for local.properties' fails the write before the project file's
// older backup is replaced.
TEST_F(CliBackupTest, FullDiskAtTheSecondBackupLeavesTheOlderFirstOne) {
  test::SmallDisk disk("1m");
  if (!disk.Mounted()) GTEST_SKIP() << "no small disk: " << disk.Why();
  const fs::path demo = disk.path() / "demo" / "app" / "app.lpi";
  fs::create_directories(demo.parent_path());
  WriteBytes(demo, old_demo_);
  WriteBytes(demo.string() + "~", "older");
  // Large enough that a second copy of it does not fit beside it.
  const std::string properties = "# " + std::string(600 << 10, 'x') + "\nsdk.dir=/old\n";
  const fs::path properties_file = disk.path() / "demo" / "local.properties";
  WriteBytes(properties_file, properties);

  ProcessResult run = Transfer({"write", "-b", "--from", source_, demo.string()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "orva-transfer: " + demo.string() + ": Unable to create backup file \"" +
                         properties_file.string() + "~\": No space left on device\n");
  EXPECT_EQ(ReadBytes(demo.string() + "~"), "older");
  EXPECT_EQ(ReadBytes(demo), old_demo_);
  EXPECT_EQ(ReadBytes(properties_file), properties);
  EXPECT_FALSE(fs::exists(properties_file.string() + "~"));
}

// The folder the demo shares with another user: sticky and open to all (like /tmp), where the
// kernel guards the last part of a name, or a team's (root:team, 2775), where it guards nothing.
enum class SharedFolder { kSticky, kTeam };

void PrintTo(SharedFolder folder, std::ostream* out) {
  *out << (folder == SharedFolder::kSticky ? "Sticky" : "Team");
}

// The write as an ordinary user, the demo directly in a shared folder where another user has
// planted files and links at the backup names: each backup is refused, nothing of either user
// changes.
class SharedBackupTest : public ::testing::TestWithParam<SharedFolder> {
 protected:
  void SetUp() override {
    if (!test::RunningAsRoot()) GTEST_SKIP() << "switching users needs root";
    shared_ = temp_.path() / "shared";
    fs::create_directories(shared_ / "app");
    if (GetParam() == SharedFolder::kSticky) {
      ASSERT_EQ(::chmod(shared_.c_str(), 01777), 0);
    } else {
      ASSERT_EQ(::chown(shared_.c_str(), 0, test::kSharedGroup), 0);
      ASSERT_EQ(::chmod(shared_.c_str(), 02775), 0);
      groups_ = {test::kSharedGroup};
    }
    fs::copy_file(Fixture("source.lpi"), temp_.path() / "source.lpi");
    fs::copy_file(Fixture("demo.lpi"), shared_ / "app" / "app.lpi");
    WriteBytes(shared_ / "local.properties", kOldProperties);
    WriteBytes(temp_.path() / "notes", "the victim's own");
    for (const fs::path& mine : {shared_ / "app", shared_ / "app" / "app.lpi",
                                 shared_ / "local.properties", temp_.path() / "notes"}) {
      ASSERT_EQ(::chown(mine.c_str(), test::kVictim, test::kVictim), 0);
    }
    ASSERT_EQ(::chmod(temp_.path().c_str(), 0755), 0);
  }

  // Plants `name` in the shared folder as the intruder: a file, or a link to `link_to`.
  void Plant(const std::string& name, const std::string& link_to = {}) {
    const fs::path planted = shared_ / name;
    if (link_to.empty()) {
      WriteBytes(planted, "the intruder's");
    } else {
      fs::create_symlink(link_to, planted);
    }
    ASSERT_EQ(::lchown(planted.c_str(), test::kIntruder, test::kIntruder), 0);
  }

  // `write ARGS... --from source.lpi shared/app/app.lpi` as the victim, in this process's code;
  // its exit code and what it reported.
  std::pair<int, std::string> WriteAsVictim(const std::vector<std::string>& options) {
    const fs::path report = temp_.path() / "report";
    WriteBytes(report, "");
    EXPECT_EQ(::chown(report.c_str(), test::kVictim, test::kVictim), 0);
    cli::Arguments args = options;
    args.insert(args.end(), {"--from", (temp_.path() / "source.lpi").string(),
                             (shared_ / "app" / "app.lpi").string()});
    const int code = test::RunAs(
        test::kVictim,
        [&] {
          ::unsetenv("VERSION_CONTROL");
          ::unsetenv("SIMPLE_BACKUP_SUFFIX");
          cli::StringStream out;
          cli::StringStream err;
          const int result = cli::WriteCommand(args, out, err);
          WriteBytes(report, out.Text() + err.Text());
          return result;
        },
        groups_);
    return {code, ReadBytes(report)};
  }

  TempDir temp_;
  fs::path shared_;
  std::vector<gid_t> groups_;  // the victim's, besides its own: the team's
};

INSTANTIATE_TEST_SUITE_P(Folders, SharedBackupTest,
                         ::testing::Values(SharedFolder::kSticky, SharedFolder::kTeam),
                         [](const auto& info) {
                           return info.param == SharedFolder::kSticky ? "Sticky" : "Team";
                         });

TEST_P(SharedBackupTest, PlantedFileOrLinkAtABackupNameRefused) {
  const std::string properties = (shared_ / "local.properties").string();
  for (const char* link_to : {"", "../notes", "local.properties"}) {
    SCOPED_TRACE(*link_to == '\0' ? "a file" : link_to);
    Plant("local.properties~", link_to);
    auto [code, report] = WriteAsVictim({"-b"});
    EXPECT_EQ(code, 1);
    EXPECT_EQ(report, "orva-transfer: " + (shared_ / "app" / "app.lpi").string() +
                          ": Unable to create backup file \"" + properties +
                          "~\": a file of another user is there\n");
    EXPECT_EQ(ReadBytes(shared_ / "app" / "app.lpi"), ReadBytes(Fixture("demo.lpi")));
    EXPECT_EQ(ReadBytes(shared_ / "local.properties"), kOldProperties);
    EXPECT_EQ(ReadBytes(temp_.path() / "notes"), "the victim's own");
    if (*link_to == '\0') {
      EXPECT_EQ(ReadBytes(shared_ / "local.properties~"), "the intruder's");
    } else {
      EXPECT_TRUE(fs::is_symlink(shared_ / "local.properties~"));
    }
    fs::remove(shared_ / "local.properties~");
    fs::remove(shared_ / "app" / "app.lpi~");
  }
  // With nothing planted the same write makes both backups.
  auto [code, report] = WriteAsVictim({"-b"});
  EXPECT_EQ(code, 0) << report;
  EXPECT_EQ(ReadBytes(shared_ / "local.properties~"), kOldProperties);
  struct stat info;
  ASSERT_EQ(::stat((shared_ / "local.properties~").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, test::kVictim);
}

// Backups are all or nothing: another user's folder planted at local.properties' backup name
// fails the write before the project file's older backup is replaced.
TEST_P(SharedBackupTest, RefusedSecondBackupLeavesTheOlderFirstOne) {
  const fs::path older = shared_ / "app" / "app.lpi~";
  WriteBytes(older, "older");
  ASSERT_EQ(::chown(older.c_str(), test::kVictim, test::kVictim), 0);
  fs::create_directory(shared_ / "local.properties~");
  ASSERT_EQ(::chown((shared_ / "local.properties~").c_str(), test::kIntruder, test::kIntruder), 0);
  auto [code, report] = WriteAsVictim({"-b"});
  EXPECT_EQ(code, 1);
  EXPECT_EQ(report, "orva-transfer: " + (shared_ / "app" / "app.lpi").string() +
                        ": Unable to create backup file \"" +
                        (shared_ / "local.properties").string() + "~\": Is a directory\n");
  EXPECT_EQ(ReadBytes(older), "older");
  EXPECT_EQ(ReadBytes(shared_ / "app" / "app.lpi"), ReadBytes(Fixture("demo.lpi")));
  EXPECT_EQ(ReadBytes(shared_ / "local.properties"), kOldProperties);
}

// Another user's numbered backup is passed over, not replaced: the next number is taken.
TEST_P(SharedBackupTest, AnotherUsersNumberedBackupIsLeftAlone) {
  Plant("local.properties.~1~");
  auto [code, report] = WriteAsVictim({"--backup=existing"});
  EXPECT_EQ(code, 0) << report;
  EXPECT_EQ(ReadBytes(shared_ / "local.properties.~1~"), "the intruder's");
  EXPECT_EQ(ReadBytes(shared_ / "local.properties.~2~"), kOldProperties);
}
#endif

}  // namespace
}  // namespace orva
