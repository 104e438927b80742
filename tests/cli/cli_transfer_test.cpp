// `orva-transfer read` and `write`, run as real processes on real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process_runner.h"
#include "test_support.h"
#include "value_text.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::ProcessResult;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

class CliTransferTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directory(temp_.path() / "project"); }

  // Runs orva-transfer with `args` in `folder` (the temporary folder when empty).
  ProcessResult Transfer(const std::vector<std::string>& args, const fs::path& folder = {}) {
    const std::string cwd = test::Utf8Name(folder.empty() ? temp_.path() : folder);
    return test::RunProcess(ORVA_TRANSFER_EXE, args, cwd);
  }

  std::string Place(const std::string& fixture, const std::string& relative) {
    fs::create_directories((temp_.path() / relative).parent_path());
    fs::copy_file(Fixture(fixture), temp_.path() / relative);
    return temp_.File(relative);
  }

  TempDir temp_;
};

// ---------------------------------------------------------------------------------------------
// How values are shown

struct TextCase {
  const char* name;
  // Failures name the case instead of dumping its bytes.
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
  std::string value;
  std::string listing;
  std::string json;
  bool lossy;
};

class ValueTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValueTextTest, ListingAndJson) {
  EXPECT_EQ(cli::ListingText(GetParam().value), GetParam().listing);
  bool lossy = false;
  EXPECT_EQ(cli::JsonString(GetParam().value, lossy), GetParam().json);
  EXPECT_EQ(lossy, GetParam().lossy);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ValueTextTest,
    ::testing::Values(
        TextCase{"Empty", "", "", "\"\"", false},
        TextCase{"Plain", "a=b c", "a=b c", "\"a=b c\"", false},
        // A backslash before "n" and a line feed must not look alike.
        TextCase{"BackslashAndLineFeed", "a\\nb\nc", "a\\\\nb\\nc", "\"a\\\\nb\\nc\"", false},
        TextCase{"CarriageReturnAndTab", "a\r\tb", "a\\r\tb", "\"a\\r\\tb\"", false},
        TextCase{"QuoteAndControl", "\"\x01\x1F\x7F", "\"\x01\x1F\x7F",
                 "\"\\\"\\u0001\\u001f\x7F\"", false},
        TextCase{"WellFormedUtf8", "\xC5\x81\xE4\xB8\xAD\xF0\x9F\x98\x80",
                 "\xC5\x81\xE4\xB8\xAD\xF0\x9F\x98\x80", "\"\xC5\x81\xE4\xB8\xAD\xF0\x9F\x98\x80\"",
                 false},
        // Each byte that does not belong to a well-formed sequence becomes one U+FFFD.
        TextCase{"StrayBytes", "a\xFF\x80z", "a\xFF\x80z", "\"a\\ufffd\\ufffdz\"", true},
        TextCase{"CutSequence", "\xC3(", "\xC3(", "\"\\ufffd(\"", true},
        TextCase{"Overlong", "\xC0\xAF", "\xC0\xAF", "\"\\ufffd\\ufffd\"", true},
        TextCase{"Surrogate", "\xED\xA0\x80", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\"", true},
        TextCase{"BeyondUnicode", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80",
                 "\"\\ufffd\\ufffd\\ufffd\\ufffd\"", true},
        TextCase{"SequenceAtTheEnd", "x\xE4\xB8", "x\xE4\xB8", "\"x\\ufffd\\ufffd\"", true}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The dry run's quoted values: the quotes mark the value's ends, whatever it holds.
TEST(QuotedTextTest, QuotesShowWhereTheValueEnds) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "\"\""},
      {" a b ", "\" a b \""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"C:\\x\n", "\"C:\\\\x\\n\""},
      {"\\\"", "\"\\\\\\\"\""},
  };
  for (const auto& [value, quoted] : cases) EXPECT_EQ(cli::QuotedText(value), quoted) << value;
}

// ---------------------------------------------------------------------------------------------
// read

TEST_F(CliTransferTest, ReadListsTheSevenRows) {
  ProcessResult run = Transfer({"read", Place("source.lpi", "project/source.lpi")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "BuildSystem=Ant\n"
            "NdkPath=C:\\\\android\\\\android-ndk-r10e\\\\\n"
            "SdkPath=C:\\\\Users\\\\\xC5\x81ukasz\\\\android sdk\\\\\n"
            "Filename=..\\\\libs\\\\arm64-v8a\\\\libcontrols.so\n"
            "Libraries=C:\\\\android\\\\ndk\\\\lib;D:\\\\x=y\\\\lib\n"
            "TargetCPU=aarch64\n"
            "CustomOptions=-Xd\\n-dDEBUG=1 'x' <&>\n");
  EXPECT_EQ(run.err, "");
}

TEST_F(CliTransferTest, ReadJsonGivesTheExactValues) {
  ProcessResult run = Transfer({"read", "--json", Place("source.lpi", "project/source.lpi")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out,
            "{\"BuildSystem\": \"Ant\", "
            "\"NdkPath\": \"C:\\\\android\\\\android-ndk-r10e\\\\\", "
            "\"SdkPath\": \"C:\\\\Users\\\\\xC5\x81ukasz\\\\android sdk\\\\\", "
            "\"Filename\": \"..\\\\libs\\\\arm64-v8a\\\\libcontrols.so\", "
            "\"Libraries\": \"C:\\\\android\\\\ndk\\\\lib;D:\\\\x=y\\\\lib\", "
            "\"TargetCPU\": \"aarch64\", "
            "\"CustomOptions\": \"-Xd\\n-dDEBUG=1 'x' <&>\"}\n");
}

// Control characters, quotes and backslashes in JSON; a backslash next to "n" stays apart from a
// line feed in the listing.
TEST_F(CliTransferTest, ReadEscapesWhatNeedsEscaping) {
  const std::string project = temp_.File("project/p.lpi");
  WriteBytes(project,
             "<?xml version=\"1.1\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <CompilerOptions>\n"
             "    <Target>\n      <Filename Value=\"a\\nb&#xA;c&#xD;&#x9;&quot;&#x1;\"/>\n"
             "    </Target>\n  </CompilerOptions>\n</CONFIG>\n");
  ProcessResult listing = Transfer({"read", project});
  EXPECT_EQ(listing.exit_code, 0) << listing.err;
  EXPECT_EQ(listing.out,
            "BuildSystem=\nNdkPath=\nSdkPath=\nFilename=a\\\\nb\\nc\\r\t\"\x01\n"
            "Libraries=\nTargetCPU=\nCustomOptions=\n");
  ProcessResult json = Transfer({"read", project, "--json"});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"BuildSystem\": null, \"NdkPath\": null, \"SdkPath\": null, "
            "\"Filename\": \"a\\\\nb\\nc\\r\\t\\\"\\u0001\", "
            "\"Libraries\": null, \"TargetCPU\": null, \"CustomOptions\": null}\n");
}

// A value with bytes that are not UTF-8 is listed as its bytes; JSON, which cannot carry them,
// gets U+FFFD and a warning.
TEST_F(CliTransferTest, ReadKeepsBytesThatAreNotUtf8ApartFromJson) {
  const std::string project = temp_.File("project/p.lpi");
  WriteBytes(project,
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n  <CompilerOptions>\n"
             "    <CodeGeneration>\n      <TargetCPU Value=\"a\xFF\"/>\n"
             "    </CodeGeneration>\n  </CompilerOptions>\n</CONFIG>\n");
  ProcessResult listing = Transfer({"read", project});
  EXPECT_EQ(listing.exit_code, 0) << listing.err;
  EXPECT_NE(listing.out.find("\nTargetCPU=a\xFF\n"), std::string::npos) << listing.out;
  EXPECT_EQ(listing.err, "orva-transfer: warning: " + project +
                             " has no place for BuildSystem, NdkPath, SdkPath, Filename, "
                             "Libraries, CustomOptions; they are listed empty\n");
  ProcessResult json = Transfer({"read", "--json", project});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_NE(json.out.find("\"TargetCPU\": \"a\\ufffd\""), std::string::npos) << json.out;
  EXPECT_EQ(json.err,
            "orva-transfer: " + project + ": bytes that are not UTF-8 were written as U+FFFD\n");
}

// A missing place is not an empty value: the listing keeps its seven lines and names on stderr
// the keys that have no place; JSON gives them null, and "" only to a place holding "".
TEST_F(CliTransferTest, ReadTellsAMissingPlaceFromAnEmptyValue) {
  const std::string project = temp_.File("project/p.lpi");
  WriteBytes(project,
             "<?xml version=\"1.0\"?>\n<CONFIG>\n  <ProjectOptions>\n    <CustomData>\n"
             "      <Item0 Name=\"BuildSystem\" Value=\"Gradle\"/>\n"
             "      <Item1 Name=\"SdkPath\" Value=\"\"/>\n"
             "      <Item2 Name=\"NdkPath\"/>\n"
             "    </CustomData>\n  </ProjectOptions>\n  <CompilerOptions>\n"
             "    <Target>\n      <Filename Value=\"\"/>\n    </Target>\n"
             "    <Other>\n      <CustomOptions Value=\"-O2\"/>\n    </Other>\n"
             "  </CompilerOptions>\n</CONFIG>\n");
  ProcessResult listing = Transfer({"read", project});
  EXPECT_EQ(listing.exit_code, 0) << listing.err;
  EXPECT_EQ(listing.out,
            "BuildSystem=Gradle\nNdkPath=\nSdkPath=\nFilename=\nLibraries=\nTargetCPU=\n"
            "CustomOptions=-O2\n");
  // An item without its second attribute (NdkPath here) holds no value either.
  EXPECT_EQ(listing.err, "orva-transfer: warning: " + project +
                             " has no place for NdkPath, Libraries, TargetCPU; they are listed "
                             "empty\n");

  ProcessResult json = Transfer({"read", "--json", project});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"BuildSystem\": \"Gradle\", \"NdkPath\": null, \"SdkPath\": \"\", "
            "\"Filename\": \"\", \"Libraries\": null, \"TargetCPU\": null, "
            "\"CustomOptions\": \"-O2\"}\n");
  EXPECT_EQ(json.err, "");  // the nulls say it

  // One key without a place is named alone; a file with every place gets no warning.
  WriteBytes(project,
             "<CONFIG><CompilerOptions><Target><Filename Value=\"a\"/></Target></CompilerOptions>"
             "<ProjectOptions><CustomData><I Name=\"BuildSystem\" Value=\"Ant\"/>"
             "<I Name=\"NdkPath\" Value=\"\"/><I Name=\"SdkPath\" Value=\"\"/>"
             "</CustomData></ProjectOptions></CONFIG>");
  listing = Transfer({"read", project});
  EXPECT_EQ(listing.err, "orva-transfer: warning: " + project +
                             " has no place for Libraries, TargetCPU, CustomOptions; they are "
                             "listed empty\n");
  WriteBytes(project,
             "<CONFIG><ProjectOptions><CustomData><I Name=\"BuildSystem\" Value=\"Ant\"/>"
             "</CustomData></ProjectOptions></CONFIG>");
  listing = Transfer({"read", project});
  EXPECT_EQ(listing.exit_code, 0) << listing.err;
  EXPECT_EQ(listing.err, "orva-transfer: warning: " + project +
                             " has no place for NdkPath, SdkPath, Filename, Libraries, TargetCPU, "
                             "CustomOptions; they are listed empty\n");
  listing = Transfer({"read", Place("source.lpi", "project/source.lpi")});
  EXPECT_EQ(listing.exit_code, 0) << listing.err;
  EXPECT_EQ(listing.err, "");
}

#ifndef _WIN32
// The object read by a real JSON parser (python3's): a string per held place, null per missing
// one, the keys in table order.
TEST_F(CliTransferTest, ReadJsonParsesWithNullForAMissingPlace) {
  const std::string project = temp_.File("project/p.lpi");
  WriteBytes(project,
             "<CONFIG><ProjectOptions><CustomData><I Name=\"SdkPath\" Value=\"\"/>"
             "<I Name=\"NdkPath\" Value=\"C:\\ndk &quot;x&quot;&#xA;\xC5\x81\"/>"
             "</CustomData></ProjectOptions></CONFIG>");
  ProcessResult json = Transfer({"read", "--json", project});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  WriteBytes(temp_.path() / "read.json", json.out);
  ProcessResult parsed =
      test::RunProcess("/usr/bin/python3",
                       {"-c",
                        "import json, sys\n"
                        "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                        "for k, v in d.items(): print(k, 'null' if v is None else ascii(v))\n",
                        test::Utf8Name(temp_.path() / "read.json")},
                       "");
  ASSERT_EQ(parsed.exit_code, 0) << parsed.err;
  EXPECT_EQ(parsed.out,
            "BuildSystem null\nNdkPath 'C:\\\\ndk \"x\"\\n\\u0141'\nSdkPath ''\nFilename null\n"
            "Libraries null\nTargetCPU null\nCustomOptions null\n");
}

// A name that could forge a line is quoted in the warning as in every message.
TEST_F(CliTransferTest, NoPlaceWarningsQuoteTheName) {
  const std::string project = temp_.File("project/a\nb\x1B[2J.lpi");
  WriteBytes(project,
             "<CONFIG><CompilerOptions><Target><Filename Value=\"a\"/></Target></CompilerOptions>"
             "</CONFIG>");
  const std::string quoted = "'" + temp_.File("project/a") + "'$'\\n''b'$'\\033''[2J.lpi'";
  const std::string keys =
      "has no place for BuildSystem, NdkPath, SdkPath, Libraries, TargetCPU, "
      "CustomOptions; they are ";
  ProcessResult read = Transfer({"read", project});
  EXPECT_EQ(read.err, "orva-transfer: warning: " + quoted + " " + keys + "listed empty\n");
  const std::string demo = Place("demo.lpi", "one/app/app.lpi");
  ProcessResult write = Transfer({"write", "--from", project, demo});
  EXPECT_EQ(write.exit_code, 0) << write.err;
  EXPECT_EQ(write.err, "orva-transfer: warning: source " + quoted + " " + keys + "written empty\n");
}
#endif

// A file with none of the seven places is refused by read as write refuses it for a source: the
// same reason, exit code 1, nothing listed.
TEST_F(CliTransferTest, ReadRefusesAFileWithoutPlacesAsWriteDoes) {
  const std::string demo = Place("demo.lpi", "one/app/app.lpi");
  const std::string too_short = temp_.File("project/too_short.lpi");
  WriteBytes(too_short,
             "<CONFIG><ProjectOptions><CustomData><I Name=\"NdkPath\"/></CustomData>"
             "</ProjectOptions><CompilerOptions><Target><Filename/></Target></CompilerOptions>"
             "</CONFIG>");
  const std::string empty_root = temp_.File("project/empty.lpi");
  WriteBytes(empty_root, "<?xml version=\"1.0\"?>\n<CONFIG/>\n");
  for (const std::string& file :
       {Place("no_places.xml", "project/package.lpk"), too_short, empty_root}) {
    SCOPED_TRACE(file);
    for (const char* option : {"--json", "--"}) {
      ProcessResult read = Transfer({"read", option, file});
      EXPECT_EQ(read.exit_code, 1);
      EXPECT_EQ(read.out, "");
      EXPECT_EQ(read.err, "orva-transfer: " + file + ": holds none of the seven values\n");
    }
    ProcessResult write = Transfer({"write", "--from", file, demo});
    EXPECT_EQ(write.exit_code, 1);
    EXPECT_EQ(write.err, "orva-transfer: source " + file + ": holds none of the seven values\n");
    EXPECT_EQ(ReadBytes(demo), ReadBytes(Fixture("demo.lpi")));
  }
}

TEST_F(CliTransferTest, ReadMissingProjectIsAnError) {
  ProcessResult run = Transfer({"read", temp_.File("project/missing.lpi")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "orva-transfer: " + temp_.File("project/missing.lpi") + ": not an existing file\n");
}

TEST_F(CliTransferTest, ReadFolderIsAnError) {
  ProcessResult run = Transfer({"read", "--json", temp_.File("project")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err, "");
}

TEST_F(CliTransferTest, ReadNotXmlShowsTheLoadError) {
  ProcessResult run = Transfer({"read", Place("not_xml.lpi", "project/not_xml.lpi")});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("Illegal at document level"), std::string::npos) << run.err;
}

#ifndef _WIN32
// A listing that cannot be written out (here onto a full device) ends with exit code 1.
TEST_F(CliTransferTest, ReadOutputThatCannotBeWrittenFails) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string project = Place("source.lpi", "project/source.lpi");
  const std::vector<std::vector<std::string>> calls = {{"read", project},
                                                       {"read", "--json", project}};
  test::ProcessOptions full_output;
  full_output.stdout_file = "/dev/full";
  for (const std::vector<std::string>& args : calls) {
    SCOPED_TRACE(args[1]);
    ProcessResult run =
        test::RunProcess(ORVA_TRANSFER_EXE, args, test::Utf8Name(temp_.path()), full_output);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_NE(run.err.find("could not be written"), std::string::npos) << run.err;
  }
}
#endif

// ---------------------------------------------------------------------------------------------
// write

const char kDemoLocalProperties[] =
    "sdk.dir=C\\:\\\\Users\\\\\xC5\x81ukasz\\\\android sdk\\\\\r\n"
    "ndk.dir=C\\:\\\\android\\\\android-ndk-r10e\\\\\r\n";

// One demo's items after source.lpi was written into it: the Ant rule gave 14 and False.
const char kDemoItems[] =
    "      <Item1 Name=\"BuildSystem\" Value=\"Ant\"/>\r\n"
    "      <Item2 Name=\"MinSdk\" Value=\"14\"/>\r\n"
    "      <Item3 Name=\"NdkPath\" Value=\"C:\\android\\android-ndk-r10e\\\"/>\r\n"
    "      <Item4 Name=\"SdkPath\" Value=\"C:\\Users\\\xC5\x81ukasz\\android sdk\\\"/>\r\n"
    "      <Item5 Name=\"Support\" Value=\"False\"/>\r\n";

TEST_F(CliTransferTest, WriteBatchGoesOnPastAFailure) {
  const std::string source = Place("source.lpi", "source/source.lpi");
  const std::string first = Place("demo.lpi", "one/app/app.lpi");
  const std::string broken = Place("not_xml.lpi", "two/app/app.lpi");
  const std::string third = Place("demo.lpi", "three/app/app.lpi");
  const std::string missing = temp_.File("four/app/app.lpi");

  ProcessResult run = Transfer({"write", "--from", source, first, broken, missing, "", third});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "");

  for (const char* folder : {"one", "three"}) {
    SCOPED_TRACE(folder);
    const std::string saved = ReadBytes(temp_.path() / folder / "app" / "app.lpi");
    // In the saved form, with the demo's own LF line ends.
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG>\n", 0), 0u);
    EXPECT_NE(saved.find(test::WithLf(kDemoItems)), std::string::npos) << saved;
    EXPECT_EQ(ReadBytes(temp_.path() / folder / "local.properties"), kDemoLocalProperties);
  }
  EXPECT_EQ(ReadBytes(broken), ReadBytes(Fixture("not_xml.lpi")));
  EXPECT_FALSE(fs::exists(temp_.path() / "two" / "local.properties"));

  // Each failure names its demo and says why; the successes say nothing.
  EXPECT_NE(run.err.find(broken + ": In '"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Illegal at document level"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(missing + ": "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\norva-transfer: '': not an existing file\n"), std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find(first), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(third), std::string::npos) << run.err;
}

TEST_F(CliTransferTest, WriteReadOnlyLocalPropertiesFailsThatDemoOnly) {
  const std::string source = Place("source.lpi", "source/source.lpi");
  const std::string locked = Place("demo.lpi", "locked/app/app.lpi");
  const std::string open = Place("demo.lpi", "open/app/app.lpi");
  const fs::path locked_properties = temp_.path() / "locked" / "local.properties";
  WriteBytes(locked_properties, "sdk.dir=/keep\r\n");
  fs::permissions(locked_properties, fs::perms::owner_read);

  // Reported under the demo, naming the file that failed as a person reads its name, without
  // the ".." it was opened by; the dry run says the same.
  const std::string properties_name = temp_.File("locked/local.properties");
  ProcessResult dry = Transfer({"write", "--dry-run", "--from", source, locked});
  EXPECT_EQ(dry.exit_code, 1);
  EXPECT_EQ(dry.err, "orva-transfer: " + locked + ": Unable to create file \"" + properties_name +
                         "\": Access denied\n")
      << dry.err;
  ProcessResult run = Transfer({"write", "--from", source, locked, open});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(
      run.err.find(locked + ": Unable to create file \"" + properties_name + "\": Access denied\n"),
      std::string::npos)
      << run.err;
  EXPECT_EQ(ReadBytes(locked), ReadBytes(Fixture("demo.lpi")));
  EXPECT_EQ(ReadBytes(locked_properties), "sdk.dir=/keep\r\n");
  EXPECT_EQ(ReadBytes(temp_.path() / "open" / "local.properties"), kDemoLocalProperties);
}

TEST_F(CliTransferTest, WriteAllSucceedExitsZero) {
  const std::string source = Place("source.lpi", "source/source.lpi");
  const std::string demo = Place("demo.lpi", "one/app/app.lpi");
  ProcessResult run = Transfer({"write", "--from", source, demo});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(ReadBytes(temp_.path() / "one" / "local.properties"), kDemoLocalProperties);
}

// A bare relative name is taken from the working folder; its local.properties goes one folder
// above that folder, not to the file-system root.
TEST_F(CliTransferTest, WriteRelativeDemoName) {
  const std::string source = Place("source.lpi", "source/source.lpi");
  Place("demo.lpi", "work/app/app.lpi");
  ProcessResult run =
      Transfer({"write", "--from", source, "app.lpi"}, temp_.path() / "work" / "app");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(temp_.path() / "work" / "local.properties"), kDemoLocalProperties);
  EXPECT_NE(ReadBytes(temp_.path() / "work" / "app" / "app.lpi").find(test::WithLf(kDemoItems)),
            std::string::npos);
}

TEST_F(CliTransferTest, WriteMissingSourceWritesNothing) {
  const std::string demo = Place("demo.lpi", "one/app/app.lpi");
  ProcessResult run = Transfer({"write", "--from", temp_.File("source/missing.lpi"), demo});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("missing.lpi"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(demo), ReadBytes(Fixture("demo.lpi")));
  EXPECT_FALSE(fs::exists(temp_.path() / "one" / "local.properties"));
}

// Whatever stops the source is said once, on one line that names it as the source, before any
// demo is touched.
TEST_F(CliTransferTest, SourceFailuresNameTheSource) {
  const std::string demo = Place("demo.lpi", "one/app/app.lpi");
  const std::string not_xml = Place("not_xml.lpi", "source/not_xml.lpi");
  const std::string missing = temp_.File("source/missing.lpi");
  struct Case {
    std::string option;
    std::string file;
    std::string reason;  // how the reason after "SOURCE: " begins
  };
  const std::vector<Case> cases = {
      {"--from", not_xml, "In 'file:"},
      {"--from", missing, "not an existing file\n"},
      {"--from", temp_.File("source"), "not an existing file\n"},
      {"--settings", missing, "Unable to open file \"" + missing + "\": "},
      {"--settings", temp_.File("source"), "Unable to open file \"" + temp_.File("source")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option + " " + c.file);
    ProcessResult run = Transfer({"write", c.option, c.file, demo});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("orva-transfer: source " + c.file + ": " + c.reason, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(ReadBytes(demo), ReadBytes(Fixture("demo.lpi")));
    EXPECT_FALSE(fs::exists(temp_.path() / "one" / "local.properties"));
  }
}

// A source without some of the places is said once on stderr, however many demos; those keys are
// written empty, as the window writes them. A dry run says they would be.
TEST_F(CliTransferTest, WriteWarnsOnceOfTheKeysTheSourceHasNoPlaceFor) {
  const std::string source = temp_.File("project/partial.lpi");
  WriteBytes(source,
             "<CONFIG><ProjectOptions><CustomData><I Name=\"BuildSystem\" Value=\"Ant\"/>"
             "<I Name=\"SdkPath\" Value=\"/sdk\"/></CustomData></ProjectOptions>"
             "<CompilerOptions><Target><Filename Value=\"a.so\"/></Target>"
             "<CodeGeneration><TargetCPU Value=\"arm\"/></CodeGeneration>"
             "<Other><CustomOptions Value=\"-O2\"/></Other></CompilerOptions></CONFIG>");
  const std::string first = Place("demo.lpi", "one/app/app.lpi");
  const std::string second = Place("demo.lpi", "two/app/app.lpi");
  const std::string warning =
      "orva-transfer: warning: source " + source + " has no place for NdkPath, Libraries; they ";

  ProcessResult dry = Transfer({"write", "--dry-run", "--from", source, first, second});
  EXPECT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_EQ(dry.err, warning + "would be written empty\n");
  ProcessResult run = Transfer({"write", "--verbose", "--from", source, first, second});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, warning + "are written empty\n");
  EXPECT_EQ(run.out, first + ": written\n" + second + ": written\n");
  for (const std::string& demo : {first, second}) {
    const std::string saved = ReadBytes(demo);
    EXPECT_NE(saved.find("Name=\"NdkPath\" Value=\"\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("<Libraries Value=\"\"/>"), std::string::npos) << saved;
    EXPECT_NE(saved.find("<TargetCPU Value=\"arm\"/>"), std::string::npos) << saved;
  }
  EXPECT_EQ(ReadBytes(temp_.path() / "one" / "local.properties"), "sdk.dir=/sdk\r\nndk.dir=\r\n");

  // One key alone; a target that fails does not change what is said of the source.
  WriteBytes(source,
             "<CONFIG><ProjectOptions><CustomData><I Name=\"BuildSystem\" Value=\"Ant\"/>"
             "<I Name=\"SdkPath\" Value=\"/sdk\"/><I Name=\"NdkPath\" Value=\"/ndk\"/>"
             "</CustomData></ProjectOptions><CompilerOptions><Target><Filename Value=\"a.so\"/>"
             "</Target><SearchPaths><Libraries Value=\"\"/></SearchPaths><CodeGeneration>"
             "<TargetCPU Value=\"arm\"/></CodeGeneration></CompilerOptions></CONFIG>");
  const std::string missing = temp_.File("three/app/app.lpi");
  run = Transfer({"write", "--from", source, first, missing});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "orva-transfer: warning: source " + source +
                         " has no place for CustomOptions; it is written empty\n"
                         "orva-transfer: " +
                         missing + ": not an existing file\n" +
                         "orva-transfer: 1 written, 1 failed\n");

  // Every place held, or a settings file as the source: nothing to say.
  run = Transfer({"write", "--from", Place("source.lpi", "source/source.lpi"), first});
  EXPECT_EQ(run.err, "");
  const fs::path ini = temp_.path() / "ORVA_MELOX.ini";
  WriteBytes(ini, "[ORVA_MELOX]\r\nSdkPath=/sdk\r\n");
  run = Transfer({"write", "--settings", test::Utf8Name(ini), first});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

// A source's name may also follow its option after "=", as GNU tools take it.
TEST_F(CliTransferTest, SourceAfterEquals) {
  const std::string source = Place("source.lpi", "source/source.lpi");
  const std::string demo = Place("demo.lpi", "one/app/app.lpi");
  ProcessResult run = Transfer({"write", "--from=" + source, demo});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(temp_.path() / "one" / "local.properties"), kDemoLocalProperties);

  const fs::path ini = temp_.path() / "ORVA_MELOX.ini";
  WriteBytes(ini, "[ORVA_MELOX]\r\nSdkPath=/sdk\r\n");
  run = Transfer({"write", demo, "--settings=" + test::Utf8Name(ini)});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(temp_.path() / "one" / "local.properties"), "sdk.dir=/sdk\r\nndk.dir=\r\n");
}

// The values the window stored in its settings file go into the demo just as a project's do.
TEST_F(CliTransferTest, WriteFromSettingsFile) {
  const std::string demo = Place("demo.lpi", "one/app/app.lpi");
  const fs::path ini = temp_.path() / "ORVA_MELOX.ini";
  WriteBytes(ini,
             "[ORVA_MELOX]\r\nBuildSystem=Ant\r\nNdkPath=/opt/ndk\r\nSdkPath=C:\\sdk\r\n"
             "Filename=libapp.so\r\nLibraries=\r\nTargetCPU=arm\r\nCustomOptions=-dX\r\n");
  ProcessResult run = Transfer({"write", "--settings", ini.string(), demo});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(temp_.path() / "one" / "local.properties"),
            "sdk.dir=C\\:\\\\sdk\r\nndk.dir=/opt/ndk\r\n");
  const std::string saved = ReadBytes(demo);
  EXPECT_NE(saved.find("Name=\"MinSdk\" Value=\"14\""), std::string::npos) << saved;
  EXPECT_NE(saved.find("Name=\"NdkPath\" Value=\"/opt/ndk\""), std::string::npos) << saved;
}

TEST_F(CliTransferTest, WriteFromMissingSettingsFileWritesNothing) {
  const std::string demo = Place("demo.lpi", "one/app/app.lpi");
  const std::string ini = temp_.File("ORVA_MELOX.ini");
  ProcessResult run = Transfer({"write", "--settings", ini, demo});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("Unable to open file \"" + ini + "\""), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(demo), ReadBytes(Fixture("demo.lpi")));
}

// A file that holds none of the window's stored values is not its settings file: writing from
// it would blank all seven values in every demo, so nothing is written.
TEST_F(CliTransferTest, WriteFromFileWithoutStoredValuesWritesNothing) {
  const std::string demo = Place("demo.lpi", "one/app/app.lpi");
  const std::string other = Place("demo.lpi", "other.lpi");
  const fs::path foreign = temp_.path() / "foreign.ini";
  WriteBytes(foreign, "[Other]\r\nBuildSystem=Ant\r\n[ORVA_MELOX]\r\nUnrelated=1\r\n");
  for (const std::string& settings : {other, test::Utf8Name(foreign)}) {
    SCOPED_TRACE(settings);
    ProcessResult run = Transfer({"write", "--settings", settings, demo});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "orva-transfer: source " + settings + ": holds no stored values\n");
    EXPECT_EQ(ReadBytes(demo), ReadBytes(Fixture("demo.lpi")));
    EXPECT_FALSE(fs::exists(temp_.path() / "one" / "local.properties"));
  }
}

// One stored value is enough: the rows it lacks are written empty, as the window would.
TEST_F(CliTransferTest, WriteFromSettingsFileWithOneValue) {
  const std::string demo = Place("demo.lpi", "one/app/app.lpi");
  const fs::path ini = temp_.path() / "ORVA_MELOX.ini";
  WriteBytes(ini, "[orva_melox]\r\nsdkpath=/sdk\r\n");
  ProcessResult run = Transfer({"write", "--settings", ini.string(), demo});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadBytes(temp_.path() / "one" / "local.properties"), "sdk.dir=/sdk\r\nndk.dir=\r\n");
}

// ---------------------------------------------------------------------------------------------
// The dry run on what a write keeps

// Of an existing local.properties the dry run shows the lines that go ("-"), come ("+") or stay
// as they are, a continued line on its lines, control characters as ^ and a letter; and how
// many other lines are kept.
TEST_F(CliTransferTest, DryRunShowsTheLocalPropertiesLinesThatChange) {
  const std::string source = Place("source.lpi", "source/source.lpi");
  const std::string demo = Place("demo.lpi", "one/app/app.lpi");
  const std::string ndk_line = "ndk.dir=C\\:\\\\android\\\\android-ndk-r10e\\\\";
  const std::string sdk_line = "sdk.dir=C\\:\\\\Users\\\\\xC5\x81ukasz\\\\android sdk\\\\";
  const std::string old = "# mine\n\x1B[31mred=1\nsdk.dir=/old\\\n  /continued\n" + ndk_line +
                          "\nsdk.dir=/dup\x1B[2J\nlast=1";
  WriteBytes(temp_.path() / "one" / "local.properties", old);
  ProcessResult run = Transfer({"write", "--dry-run", "--from", source, demo});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::string listing = "  local.properties: " + temp_.File("one/local.properties") +
                              " (exists, would change, 3 other lines kept)\n"
                              "  - sdk.dir=/old\\\n"
                              "  -   /continued\n"
                              "  + " +
                              sdk_line +
                              "\n"
                              "    " +
                              ndk_line +
                              "\n"
                              "  - sdk.dir=/dup^[[2J\n";
  EXPECT_TRUE(run.out.ends_with(listing)) << run.out;
  EXPECT_EQ(ReadBytes(temp_.path() / "one" / "local.properties"), old);

  // Written, the file holds what the dry run showed; a second dry run finds it unchanged.
  ASSERT_EQ(Transfer({"write", "--from", source, demo}).exit_code, 0);
  EXPECT_EQ(ReadBytes(temp_.path() / "one" / "local.properties"),
            "# mine\n\x1B[31mred=1\n" + sdk_line + "\n" + ndk_line + "\nlast=1");
  run = Transfer({"write", "--dry-run", "--from", source, demo});
  EXPECT_TRUE(run.out.ends_with(" (exists, unchanged, 3 other lines kept)\n    " + sdk_line +
                                "\n    " + ndk_line + "\n"))
      << run.out;
}

// An item is found by any attribute whose value is its key, and its value is the second one:
// where the key stands second, the write puts the value over the key. The dry run says so
// rather than that the item is left out, and the write then does what it said.
TEST_F(CliTransferTest, DryRunShowsAnItemWhoseKeyIsItsSecondAttribute) {
  const std::string source = Place("source.lpi", "source/source.lpi");
  const std::string demo = Place("demo.lpi", "one/app/app.lpi");
  std::string bytes = ReadBytes(demo);
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{
            "<Item3 Name=\"NdkPath\" Value=\"C:\\android\\ndk-r10e\\\"/>",
            "<Item3 Value=\"/opt/ndk\" Name=\"NdkPath\"/>"},
        {"<Item2 Name=\"MinSdk\" Value=\"15\"/>", "<Item2 Value=\"15\" Name=\"MinSdk\"/>"}}) {
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    bytes.replace(at, from.size(), to);
  }
  WriteBytes(demo, bytes);
  ProcessResult run = Transfer({"write", "--dry-run", "--from", source, demo});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("\n  NdkPath: \"NdkPath\" -> \"C:\\\\android\\\\android-ndk-r10e\\\\\"\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("\n  MinSdk: \"MinSdk\" -> \"14\"\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("left out"), std::string::npos) << run.out;

  ASSERT_EQ(Transfer({"write", "--from", source, demo}).exit_code, 0);
  const std::string written = ReadBytes(demo);
  EXPECT_NE(written.find("<Item3 Value=\"/opt/ndk\" Name=\"C:\\android\\android-ndk-r10e\\\"/>"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("<Item2 Value=\"15\" Name=\"14\"/>"), std::string::npos) << written;
}

// A demo that would change only in its line ends (mixed ones, saved as CR LF) is named so; one
// whose line ends are all LF stays as it is.
TEST_F(CliTransferTest, DryRunSaysWhenOnlyLineEndsWouldChange) {
  const std::string source = Place("source.lpi", "source/source.lpi");
  const std::string demo = Place("demo.lpi", "one/app/app.lpi");
  ASSERT_EQ(Transfer({"write", "--from", source, demo}).exit_code, 0);
  ProcessResult run = Transfer({"write", "--dry-run", "--from", source, demo});
  EXPECT_NE(run.out.find("\n  project file: unchanged\n"), std::string::npos) << run.out;

  std::string mixed = test::WithCrLf(ReadBytes(demo));
  mixed.erase(mixed.find("\r\n"), 1);
  WriteBytes(demo, mixed);
  run = Transfer({"write", "--dry-run", "--from", source, demo});
  EXPECT_NE(run.out.find("\n  project file: would change only in its line ends (to CR LF)\n"),
            std::string::npos)
      << run.out;
  ASSERT_EQ(Transfer({"write", "--from", source, demo}).exit_code, 0);
  EXPECT_EQ(ReadBytes(demo), test::WithCrLf(test::WithLf(mixed)));
}

TEST_F(CliTransferTest, UsageNamesTheNewCommands) {
  ProcessResult run = Transfer({"--help"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("read [--json] PROJECT"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("write --from PROJECT [--dry-run] [--verbose] TARGET..."),
            std::string::npos)
      << run.out;
}

}  // namespace
}  // namespace orva
