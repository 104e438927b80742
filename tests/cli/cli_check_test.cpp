// `orva-transfer write --check` and `write --dry-run --json`, run as real processes over real
// demos, and the JSON text their records are made of. The JSON Lines are read back by a real
// parser (python3's json module, run as a process).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json_lines.h"
#include "process_runner.h"
#include "test_support.h"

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

// ---------------------------------------------------------------------------------------------
// The JSON text

struct JsonCase {
  const char* name;
  friend void PrintTo(const JsonCase& c, std::ostream* os) { *os << c.name; }
  std::string text;
  std::string literal;
  bool lossy;
};

class JsonStringTest : public ::testing::TestWithParam<JsonCase> {};

// No byte of a name can end the line of its record or reach the terminal as a control, and a
// byte that is not UTF-8 is never passed on as it is.
TEST_P(JsonStringTest, EscapesEveryControlAndMarksBytesThatAreNotUtf8) {
  bool lossy = false;
  EXPECT_EQ(cli::json::String(GetParam().text, lossy), GetParam().literal);
  EXPECT_EQ(lossy, GetParam().lossy);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStringTest,
    ::testing::Values(
        JsonCase{"Empty", "", "\"\"", false},
        JsonCase{"QuoteAndBackslash", "a\"b\\c", "\"a\\\"b\\\\c\"", false},
        JsonCase{"ShortEscapes", "\n\r\t", "\"\\n\\r\\t\"", false},
        JsonCase{"OtherC0", "\x01\x1B[2J\x1F", "\"\\u0001\\u001b[2J\\u001f\"", false},
        JsonCase{"Delete", "a\x7F", "\"a\\u007f\"", false},
        // NEL and CSI: a terminal may obey C1 controls as it obeys ESC sequences.
        JsonCase{"C1", "\xC2\x80\xC2\x85\xC2\x9B\xC2\x9F", "\"\\u0080\\u0085\\u009b\\u009f\"",
                 false},
        JsonCase{"NoBreakSpaceIsKept", "\xC2\xA0", "\"\xC2\xA0\"", false},
        // Line and paragraph separators end a line for some readers of JSON Lines.
        JsonCase{"LineSeparators", "\xE2\x80\xA8\xE2\x80\xA9", "\"\\u2028\\u2029\"", false},
        JsonCase{"WellFormedUtf8", "\xC5\x81\xE4\xB8\xAD\xF0\x9F\x98\x80",
                 "\"\xC5\x81\xE4\xB8\xAD\xF0\x9F\x98\x80\"", false},
        JsonCase{"StrayByte", "a\xFFz", "\"a\\ufffdz\"", true},
        JsonCase{"CutSequence", "\xE2\x80", "\"\\ufffd\\ufffd\"", true},
        JsonCase{"EncodedSurrogate", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\"", true}),
    [](const ::testing::TestParamInfo<JsonCase>& info) { return std::string(info.param.name); });

TEST(JsonBase64Test, GivesTheRfc4648Vectors) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFF\x00\x80", 3), "/wCA"},
  };
  for (const auto& [bytes, base64] : cases) EXPECT_EQ(cli::json::Base64(bytes), base64) << bytes;
}

// A text field whose bytes are not UTF-8 carries them exactly beside it, and only then.
TEST(JsonObjectTest, TextThatIsNotUtf8HasItsBytesBeside) {
  EXPECT_EQ(cli::json::Object()
                .Text("name", "a\xFF")
                .Text("key", "\xC5\x81")
                .TextOrNull("none", std::nullopt)
                .Bool("place", false)
                .Number("count", 12)
                .Json("list", cli::json::Array().Add("1").Add("{}").Done())
                .Done(),
            "{\"name\": \"a\\ufffd\", \"name_base64\": \"Yf8=\", \"key\": \"\xC5\x81\", "
            "\"none\": null, \"place\": false, \"count\": 12, \"list\": [1, {}]}");
}

// ---------------------------------------------------------------------------------------------
// The companion

// A demo that holds only BuildSystem: the write has no place for the other keys and items.
const char kLeanDemo[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<CONFIG>\r\n  <ProjectOptions>\r\n"
    "    <CustomData Count=\"1\">\r\n"
    "      <Item0 Name=\"BuildSystem\" Value=\"Ant\"/>\r\n"
    "    </CustomData>\r\n  </ProjectOptions>\r\n</CONFIG>\r\n";

class CliCheckTest : public ::testing::Test {
 protected:
  // Demos as a CI job meets them: one that would change, one written already, one that does not
  // load, a folder without a project file; a source, and a file that is no source.
  void SetUp() override {
    source_ = Place("source.lpi", "source/source.lpi");
    package_ = Place("no_places.xml", "source/package.lpk");
    Place("demo.lpi", "demos/fresh/app/fresh.lpi");
    Place("demo.lpi", "demos/synced/app/synced.lpi");
    Place("not_xml.lpi", "demos/broken/app/broken.lpi");
    fs::create_directories(demos() / "empty");
    WriteBytes(demos() / "empty" / "notes.txt", "no project here\n");
    const ProcessResult write = Transfer({"write", "--from", source_, Demo("synced")});
    ASSERT_EQ(write.exit_code, 0) << write.err;
  }

  std::string Place(const std::string& fixture, const std::string& relative) {
    const fs::path file = temp_.path() / test::Utf8Path(relative);
    fs::create_directories(file.parent_path());
    fs::copy_file(Fixture(fixture), file);
    return test::Utf8Name(file);
  }

  // A folder of the demos, by the relative name the companion is given.
  static std::string Demo(const std::string& name) {
    return test::Utf8Name(fs::path("demos") / test::Utf8Path(name));
  }

  ProcessResult Transfer(const std::vector<std::string>& args) {
    // Backups are asked for by name in these tests; the environment must not choose them.
    test::ProcessOptions options;
    options.environment = {{"VERSION_CONTROL", std::nullopt},
                           {"SIMPLE_BACKUP_SUFFIX", std::nullopt}};
    return test::RunProcess(ORVA_TRANSFER_EXE, args, test::Utf8Name(temp_.path()), options);
  }

  fs::path demos() const { return temp_.path() / "demos"; }

  TempDir temp_;
  std::string source_;
  std::string package_;
};

struct CheckCase {
  const char* name;
  friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
  // The arguments after "write"; "SOURCE" and "PACKAGE" stand for the two source files, a bare
  // word for that folder of demos.
  std::vector<std::string> args;
  int exit_code;
  std::string err;  // what standard error ends with; empty: nothing
};

class CliCheckStatusTest : public CliCheckTest, public ::testing::WithParamInterface<CheckCase> {};

// The exit status answers "would anything change?" with 0 or 1, and a target that could not be
// checked leaves the answer open (3) whatever the others found; no case writes anything.
TEST_P(CliCheckStatusTest, TellsWhetherAnythingWouldChange) {
  std::vector<std::string> args = {"write"};
  for (const std::string& arg : GetParam().args) {
    if (arg == "SOURCE") {
      args.push_back(source_);
    } else if (arg == "PACKAGE") {
      args.push_back(package_);
    } else if (!arg.starts_with("-")) {
      args.push_back(Demo(arg));
    } else {
      args.push_back(arg);
    }
  }
  const Snapshot before = TakeSnapshot(temp_.path());
  const ProcessResult run = Transfer(args);
  EXPECT_EQ(run.exit_code, GetParam().exit_code) << run.out << run.err;
  EXPECT_TRUE(run.err.ends_with(GetParam().err)) << run.err;
  if (GetParam().err.empty()) {
    EXPECT_EQ(run.err, "");
  }
  EXPECT_TRUE(TakeSnapshot(temp_.path()) == before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliCheckStatusTest,
    ::testing::Values(
        CheckCase{"UpToDate", {"--check", "--from", "SOURCE", "synced"}, 0, ""},
        CheckCase{"WouldChange", {"--check", "--from", "SOURCE", "fresh"}, 1, ""},
        CheckCase{"OneOfTwoWouldChange", {"--from", "SOURCE", "synced", "--check", "fresh"}, 1, ""},
        CheckCase{"JsonToo", {"--check", "--json", "--from", "SOURCE", "fresh"}, 1, ""},
        CheckCase{"DoesNotLoad",
                  {"--check", "--from", "SOURCE", "synced", "broken"},
                  3,
                  "Illegal at document level\n"},
        // The answer is open even where another target would change.
        CheckCase{"NotCheckedOutweighsWouldChange",
                  {"--check", "--from", "SOURCE", "fresh", "broken"},
                  3,
                  "Illegal at document level\n"},
        CheckCase{"NoSuchFile",
                  {"--check", "--from", "SOURCE", "synced", "--", "missing.lpi"},
                  3,
                  ": not an existing file\n"},
        CheckCase{"FolderWithoutProjectFile",
                  {"--check", "--from", "SOURCE", "synced", "empty"},
                  3,
                  ": no project file (.lpi, .ctpr) in this folder\n"},
        CheckCase{"SourceRefused",
                  {"--check", "--from", "PACKAGE", "synced"},
                  3,
                  ": holds none of the seven values\n"},
        CheckCase{"SourceRefusedWithJson",
                  {"--check", "--json", "--from", "PACKAGE", "fresh"},
                  3,
                  ": holds none of the seven values\n"},
        // Without --check the dry run's status is as it was: a change is no failure.
        CheckCase{"DryRunWouldChange", {"--dry-run", "--from", "SOURCE", "fresh"}, 0, ""},
        CheckCase{"DryRunFailure",
                  {"--dry-run", "--json", "--from", "SOURCE", "broken"},
                  1,
                  "Illegal at document level\n"},
        CheckCase{"JsonWithoutADryRun",
                  {"--json", "--from", "SOURCE", "fresh"},
                  2,
                  "orva-transfer: option '--json' needs --dry-run or --check\n"
                  "Try 'orva-transfer --help' for more information.\n"},
        CheckCase{"ShortenedOptions", {"--che", "--js", "--from", "SOURCE", "synced"}, 0, ""}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// --check prints the dry run's report byte for byte, and its errors the same way.
TEST_F(CliCheckTest, CheckReportsAsTheDryRunDoes) {
  const std::vector<std::string> targets = {Demo("fresh"), Demo("synced"), Demo("broken")};
  std::vector<std::string> dry = {"write", "--dry-run", "-b", "--from", source_};
  std::vector<std::string> check = {"write", "--check", "-b", "--from", source_};
  dry.insert(dry.end(), targets.begin(), targets.end());
  check.insert(check.end(), targets.begin(), targets.end());
  const ProcessResult shown = Transfer(dry);
  const ProcessResult checked = Transfer(check);
  EXPECT_EQ(shown.exit_code, 1);
  EXPECT_EQ(checked.exit_code, 3);
  EXPECT_EQ(checked.out, shown.out);
  EXPECT_EQ(checked.err, shown.err);
  EXPECT_NE(checked.out.find("3 targets: 1 would change, 1 unchanged, 1 failed"), std::string::npos)
      << checked.out;
}

// With --json stdout holds only the records, one a line; the errors stay on stderr as without it.
TEST_F(CliCheckTest, JsonLeavesTheErrorsOnStderr) {
  const std::vector<std::string> targets = {Demo("broken"), Demo("fresh"), "missing.lpi",
                                            Demo("empty")};
  std::vector<std::string> text = {"write", "--dry-run", "--from", source_};
  text.insert(text.end(), targets.begin(), targets.end());
  std::vector<std::string> json = text;
  json.insert(json.begin() + 2, "--json");
  const ProcessResult shown = Transfer(text);
  const ProcessResult records = Transfer(json);
  EXPECT_EQ(records.exit_code, 1);
  EXPECT_EQ(records.err, shown.err);
  std::vector<std::string> lines;
  for (std::size_t begin = 0; begin < records.out.size();) {
    const std::size_t end = records.out.find('\n', begin);
    ASSERT_NE(end, std::string::npos) << records.out;
    lines.push_back(records.out.substr(begin, end - begin));
    begin = end + 1;
  }
  ASSERT_EQ(lines.size(), 5u) << records.out;
  for (const std::string& line : lines) {
    EXPECT_TRUE(line.starts_with("{\"record\": ") && line.ends_with("}")) << line;
  }
  EXPECT_TRUE(lines[0].starts_with("{\"record\": \"target\", \"name\": "));
  EXPECT_EQ(lines[4],
            "{\"record\": \"summary\", \"targets\": 4, \"would_change\": 1, \"unchanged\": 0, "
            "\"refused\": 3}");
}

#ifndef _WIN32
// A report that cannot be written out (a full disk) leaves the answer open too, though every
// demo is up to date.
TEST_F(CliCheckTest, LostReportIsNoAnswer) {
  ASSERT_TRUE(fs::exists("/dev/full"));
  test::ProcessOptions full;
  full.stdout_file = "/dev/full";
  // The text report (--dry-run beside --check changes nothing) and the JSON Lines.
  for (const char* mode : {"--dry-run", "--json"}) {
    SCOPED_TRACE(mode);
    const ProcessResult run = test::RunProcess(
        ORVA_TRANSFER_EXE, {"write", "--check", mode, "--from", source_, Demo("synced")},
        test::Utf8Name(temp_.path()), full);
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.err, "orva-transfer: the report could not be written out\n");
  }
}

// Reads JSON Lines strictly (one object a line, no duplicate field, no NaN, no raw control
// character in a string, UTF-8) and prints each record's leaves as PATH=VALUE in JSON, ASCII
// only; a FIELD_base64 leaf is also printed decoded, as PATH:bytes=HEX.
const char kFlattenJsonLines[] = R"(
import base64, json, sys
data = open(sys.argv[1], 'rb').read()
if data and not data.endswith(b'\n'):
    sys.exit('the last line has no line end')
def no_duplicates(pairs):
    names = [name for name, _ in pairs]
    if len(names) != len(set(names)):
        sys.exit('a field given twice: %r' % names)
    return dict(pairs)
def no_constants(name):
    sys.exit('not JSON: ' + name)
def flatten(path, value):
    if isinstance(value, dict):
        for name, item in value.items():
            flatten(path + '.' + name if path else name, item)
    elif isinstance(value, list):
        if not value:
            print(path + '=[]')
        for index, item in enumerate(value):
            flatten('%s[%d]' % (path, index), item)
    else:
        print(path + '=' + json.dumps(value))
        if path.endswith('_base64'):
            print(path + ':bytes=' + base64.b64decode(value, validate=True).hex())
for number, line in enumerate(data.decode('utf-8').split('\n')[:-1]):
    record = json.loads(line, object_pairs_hook=no_duplicates, parse_constant=no_constants)
    if not isinstance(record, dict):
        sys.exit('not an object: ' + line)
    flatten(str(number), record)
)";

class CliCheckJsonTest : public CliCheckTest {
 protected:
  // The records of a run, as kFlattenJsonLines prints them.
  std::string Parsed(const std::string& json_lines) {
    const fs::path file = temp_.path() / "out.jsonl";
    WriteBytes(file, json_lines);
    const ProcessResult parsed =
        test::RunProcess("/usr/bin/python3", {"-c", kFlattenJsonLines, test::Utf8Name(file)}, "");
    EXPECT_EQ(parsed.exit_code, 0) << parsed.err << json_lines;
    fs::remove(file);
    return parsed.out;
  }
};

// Every kind of record with every documented field: a demo that would change, one whose
// local.properties keeps other lines, one the run wrote already (a second name of the same
// file), one without most places, one that does not load, and the summary.
TEST_F(CliCheckJsonTest, RecordsHoldTheDocumentedFields) {
  Place("demo.lpi", "demos/kept/app/kept.lpi");
  WriteBytes(demos() / "kept" / "local.properties", "# mine\nsdk.dir=/old\nother=1\n");
  fs::create_directories(demos() / "lean" / "app");
  WriteBytes(demos() / "lean" / "app" / "lean.lpi", kLeanDemo);
  const ProcessResult run =
      Transfer({"write", "--dry-run", "--json", "--backup=simple", "-S", ".bak", "--from", source_,
                Demo("fresh"), Demo("synced"), Demo("kept"), Demo("lean"), Demo("broken"),
                "demos/kept/app/../app/kept.lpi"});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  const std::string sdk = R"("C:\\Users\\\u0141ukasz\\android sdk\\")";
  const std::string ndk = R"("C:\\android\\android-ndk-r10e\\")";
  const std::string sdk_line = R"("sdk.dir=C\\:\\\\Users\\\\\u0141ukasz\\\\android sdk\\\\")";
  const std::string ndk_line = R"("ndk.dir=C\\:\\\\android\\\\android-ndk-r10e\\\\")";
  // The seven keys and two items of a demo with every place, written from the source.
  auto all_keys = [&](const std::string& record, bool fresh) {
    auto before = [&](const std::string& old, const std::string& now) { return fresh ? old : now; };
    std::string keys;
    auto key = [&](const std::string& path, const std::string& old, const std::string& now) {
      keys += record + path + ".place=true\n" + record + path + ".before=" + before(old, now) +
              "\n" + record + path + ".after=" + now + "\n";
    };
    key(".keys.BuildSystem", "\"Gradle\"", "\"Ant\"");
    key(".keys.NdkPath", R"("C:\\android\\ndk-r10e\\")", ndk);
    key(".keys.SdkPath", R"("C:\\android\\sdk\\")", sdk);
    key(".keys.Filename", R"("..\\libs\\armeabi-v7a\\libcontrols.so")",
        R"("..\\libs\\arm64-v8a\\libcontrols.so")");
    key(".keys.Libraries", R"("C:\\android\\ndk-r10e\\platforms\\android-15\\arch-arm\\usr\\lib")",
        R"("C:\\android\\ndk\\lib;D:\\x=y\\lib")");
    key(".keys.TargetCPU", "\"arm\"", "\"aarch64\"");
    key(".keys.CustomOptions", "\"-Xd -CfVFPv3\"", R"("-Xd\n-dDEBUG=1 'x' <&>")");
    key(".items.MinSdk", "\"15\"", "\"14\"");
    key(".items.Support", "\"True\"", "\"False\"");
    return keys;
  };
  std::string lean_keys =
      "3.keys.BuildSystem.place=true\n3.keys.BuildSystem.before=\"Ant\"\n"
      "3.keys.BuildSystem.after=\"Ant\"\n";
  for (const char* path :
       {"keys.NdkPath", "keys.SdkPath", "keys.Filename", "keys.Libraries", "keys.TargetCPU",
        "keys.CustomOptions", "items.MinSdk", "items.Support"}) {
    lean_keys += std::string("3.") + path + ".place=false\n3." + path + ".before=null\n3." + path +
                 ".after=null\n";
  }
  const std::string expected =
      "0.record=\"target\"\n0.name=\"demos/fresh/app/fresh.lpi\"\n0.outcome=\"would_change\"\n" +
      all_keys("0", true) +
      "0.project_file.state=\"would_change\"\n0.project_file.line_ends=\"lf\"\n"
      "0.local_properties.name=\"demos/fresh/local.properties\"\n"
      "0.local_properties.state=\"new\"\n0.local_properties.kept_lines=0\n"
      "0.local_properties.line_ends=\"crlf\"\n"
      "0.local_properties.lines[0].change=\"added\"\n0.local_properties.lines[0].old=null\n"
      "0.local_properties.lines[0].new=" +
      sdk_line +
      "\n"
      "0.local_properties.lines[1].change=\"added\"\n0.local_properties.lines[1].old=null\n"
      "0.local_properties.lines[1].new=" +
      ndk_line +
      "\n"
      "0.backups[0].of=\"project_file\"\n0.backups[0].name=\"demos/fresh/app/fresh.lpi.bak\"\n"
      // Written already: nothing would change, nothing is backed up.
      "1.record=\"target\"\n1.name=\"demos/synced/app/synced.lpi\"\n1.outcome=\"unchanged\"\n" +
      all_keys("1", false) +
      "1.project_file.state=\"unchanged\"\n1.project_file.line_ends=\"lf\"\n"
      "1.local_properties.name=\"demos/synced/local.properties\"\n"
      "1.local_properties.state=\"unchanged\"\n1.local_properties.kept_lines=0\n"
      "1.local_properties.line_ends=\"crlf\"\n1.local_properties.lines=[]\n1.backups=[]\n"
      // An existing local.properties of LF lines: one line replaced, one added, two kept.
      "2.record=\"target\"\n2.name=\"demos/kept/app/kept.lpi\"\n2.outcome=\"would_change\"\n" +
      all_keys("2", true) +
      "2.project_file.state=\"would_change\"\n2.project_file.line_ends=\"lf\"\n"
      "2.local_properties.name=\"demos/kept/local.properties\"\n"
      "2.local_properties.state=\"would_change\"\n2.local_properties.kept_lines=2\n"
      "2.local_properties.line_ends=\"lf\"\n"
      "2.local_properties.lines[0].change=\"replaced\"\n"
      "2.local_properties.lines[0].old=\"sdk.dir=/old\"\n2.local_properties.lines[0].new=" +
      sdk_line +
      "\n"
      "2.local_properties.lines[1].change=\"added\"\n2.local_properties.lines[1].old=null\n"
      "2.local_properties.lines[1].new=" +
      ndk_line +
      "\n"
      "2.backups[0].of=\"project_file\"\n2.backups[0].name=\"demos/kept/app/kept.lpi.bak\"\n"
      "2.backups[1].of=\"local_properties\"\n"
      "2.backups[1].name=\"demos/kept/local.properties.bak\"\n"
      // Without most places: they are left out; its local.properties is still new.
      "3.record=\"target\"\n3.name=\"demos/lean/app/lean.lpi\"\n3.outcome=\"would_change\"\n" +
      lean_keys +
      "3.project_file.state=\"unchanged\"\n3.project_file.line_ends=\"crlf\"\n"
      "3.local_properties.name=\"demos/lean/local.properties\"\n"
      "3.local_properties.state=\"new\"\n3.local_properties.kept_lines=0\n"
      "3.local_properties.line_ends=\"crlf\"\n"
      "3.local_properties.lines[0].change=\"added\"\n3.local_properties.lines[0].old=null\n"
      "3.local_properties.lines[0].new=" +
      sdk_line +
      "\n"
      "3.local_properties.lines[1].change=\"added\"\n3.local_properties.lines[1].old=null\n"
      "3.local_properties.lines[1].new=" +
      ndk_line +
      "\n3.backups=[]\n"
      "4.record=\"target\"\n4.name=\"demos/broken/app/broken.lpi\"\n4.outcome=\"refused\"\n"
      "4.error=\"In 'file://" +
      test::Utf8Name(demos()) +
      "/broken/app/broken.lpi' (line 1 pos 1): Illegal at document level\"\n"
      // The same file as the third target, which the run has planned to write already: this
      // target leaves it alone.
      "5.record=\"target\"\n5.name=\"demos/kept/app/../app/kept.lpi\"\n"
      "5.outcome=\"unchanged\"\n" +
      all_keys("5", true) +
      "5.project_file.state=\"written_before\"\n5.project_file.line_ends=null\n"
      "5.local_properties.name=\"demos/kept/app/../local.properties\"\n"
      "5.local_properties.state=\"written_before\"\n5.local_properties.kept_lines=null\n"
      "5.local_properties.line_ends=null\n5.local_properties.lines=[]\n5.backups=[]\n"
      "6.record=\"summary\"\n6.targets=6\n6.would_change=3\n6.unchanged=2\n6.refused=1\n";
  EXPECT_EQ(Parsed(run.out), expected);
}

// A name that is not UTF-8 and holds controls survives the round trip through its _base64 field,
// and no byte of it starts a line of its own.
TEST_F(CliCheckJsonTest, NamesThatAreNotUtf8SurviveTheRoundTrip) {
  const std::string odd = "demos/odd\xFF\x1B[2J\nx";
  Place("demo.lpi", odd + "/app/a.lpi");
  const ProcessResult run = Transfer({"write", "--check", "--json", "-b", "--from", source_, odd});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  auto hex = [](const std::string& bytes) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += {kHex[c >> 4], kHex[c & 15]};
    return out;
  };
  const std::string parsed = Parsed(run.out);
  const std::string shown = R"("demos/odd\ufffd\u001b[2J\nx)";
  for (const std::string& line :
       {"0.name=" + shown + "/app/a.lpi\"", "0.name_base64:bytes=" + hex(odd + "/app/a.lpi"),
        "0.local_properties.name=" + shown + "/local.properties\"",
        "0.local_properties.name_base64:bytes=" + hex(odd + "/local.properties"),
        "0.backups[0].name=" + shown + "/app/a.lpi~\"",
        "0.backups[0].name_base64:bytes=" + hex(odd + "/app/a.lpi~"), std::string("1.targets=1")}) {
    EXPECT_NE(parsed.find(line + "\n"), std::string::npos) << line << "\n" << parsed;
  }
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
  EXPECT_EQ(run.out.find('\x1B'), std::string::npos);
}

// A value that is not UTF-8, before the write and after it, is given exactly beside its field.
TEST_F(CliCheckJsonTest, ValuesThatAreNotUtf8SurviveTheRoundTrip) {
  const std::string demo = temp_.File("demos/odd/app/odd.lpi");
  fs::create_directories(demos() / "odd" / "app");
  // Bytes that are not UTF-8 in a file that says it is: the reader keeps them as they are.
  WriteBytes(demo,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG><CompilerOptions>"
             "<CodeGeneration><TargetCPU Value=\"caf\xE9\"/></CodeGeneration>"
             "</CompilerOptions></CONFIG>\n");
  const std::string source = temp_.File("source/odd.lpi");
  WriteBytes(source,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG><CompilerOptions>"
             "<CodeGeneration><TargetCPU Value=\"x&#x9B;\xFE\"/></CodeGeneration>"
             "</CompilerOptions></CONFIG>\n");
  const ProcessResult run = Transfer({"write", "--dry-run", "--json", "--from", source, demo});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string parsed = Parsed(run.out);
  for (const char* line : {"0.keys.TargetCPU.place=true", R"(0.keys.TargetCPU.before="caf\ufffd")",
                           "0.keys.TargetCPU.before_base64:bytes=636166e9",
                           R"(0.keys.TargetCPU.after="x\u009b\ufffd")",
                           "0.keys.TargetCPU.after_base64:bytes=78c29bfe"}) {
    EXPECT_NE(parsed.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << parsed;
  }
  // The C1 control is escaped, never written raw.
  EXPECT_EQ(run.out.find("\xC2\x9B"), std::string::npos) << run.out;
}
#endif

}  // namespace
}  // namespace orva
