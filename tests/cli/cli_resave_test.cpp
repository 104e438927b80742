// `orva-transfer resave` as a real process: exit codes, what it writes, what it reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process_runner.h"
#include "test_support.h"

namespace orva {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

using Outcome = test::ProcessResult;

// Runs the program with `args` from this process's own folder.
Outcome RunTransfer(const std::vector<std::string>& args) {
  return test::RunProcess(ORVA_TRANSFER_EXE, args, "");
}

// LF line ends, four-space indentation, a literal line break in a value, an apostrophe.
const std::string kLoose =
    "<?xml version=\"1.0\"?>\n"
    "<CONFIG>\n"
    "    <ProjectOptions>\n"
    "        <Version Value=\"12\"  Other='it&apos;s'/>\n"
    "        <Title Value=\"two\nlines\"></Title>\n"
    "    </ProjectOptions>\n"
    "</CONFIG>\n";
const std::string kSaved =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<CONFIG>\r\n"
    "  <ProjectOptions>\r\n"
    "    <Version Value=\"12\" Other=\"it&apos;s\"/>\r\n"
    "    <Title Value=\"two lines\"/>\r\n"
    "  </ProjectOptions>\r\n"
    "</CONFIG>\r\n";

// The file's line ends are kept when all are LF; any other file gets CR LF.
struct LineEndCase {
  const char* name;
  std::string file;
  std::string saved;
};

const LineEndCase kLineEndCases[] = {
    {"Lf", kLoose, test::WithLf(kSaved)},
    {"CrLf", test::WithCrLf(kLoose), kSaved},
    // One CR LF among the LF line ends.
    {"Mixed", "<?xml version=\"1.0\"?>\r" + kLoose.substr(kLoose.find('\n')), kSaved},
};

class ResaveLineEndTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(ResaveLineEndTest, RewritesFileInPlace) {
  TempDir dir;
  const std::string file = dir.File("project.lpi");
  WriteBytes(file, GetParam().file);
  Outcome outcome = RunTransfer({"resave", file});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(ReadBytes(file), GetParam().saved);
}

TEST_P(ResaveLineEndTest, WritesToOutAndLeavesFileAlone) {
  TempDir dir;
  const std::string file = dir.File("project.lpi");
  const std::string out = dir.File("saved.lpi");
  WriteBytes(file, GetParam().file);
  Outcome outcome = RunTransfer({"resave", file, out});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadBytes(file), GetParam().file);
  EXPECT_EQ(ReadBytes(out), GetParam().saved);
}

INSTANTIATE_TEST_SUITE_P(Files, ResaveLineEndTest, ::testing::ValuesIn(kLineEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResaveCommandTest, MissingFileReportsOpenErrorAlone) {
  TempDir dir;
  const std::string file = dir.File("missing.lpi");
  Outcome outcome = RunTransfer({"resave", file, dir.File("out.lpi")});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err,
            "orva-transfer: Unable to open file \"" + file + "\": No such file or directory\n");
  EXPECT_EQ(outcome.out, "");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.lpi"));
}

TEST(ResaveCommandTest, DamagedFileReportsLoadErrorAndStaysAsItWas) {
  TempDir dir;
  const std::string file = dir.File("empty.lpi");
  WriteBytes(file, "");
  Outcome outcome = RunTransfer({"resave", file});
  EXPECT_EQ(outcome.exit_code, 1);
  // One line: "orva-transfer: In 'URI' (line L pos P): REASON".
  EXPECT_EQ(outcome.err.rfind("orva-transfer: In 'file:", 0), 0u) << outcome.err;
  const std::string reason = "): Root element is missing\n";
  ASSERT_GE(outcome.err.size(), reason.size());
  EXPECT_EQ(outcome.err.substr(outcome.err.size() - reason.size()), reason);
  EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1);
  EXPECT_EQ(ReadBytes(file), "");
}

TEST(ResaveCommandTest, UnwritableOutReportsCreateError) {
  TempDir dir;
  const std::string file = dir.File("project.lpi");
  const std::string out = dir.File("missing/saved.lpi");
  WriteBytes(file, kLoose);
  Outcome outcome = RunTransfer({"resave", file, out});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err,
            "orva-transfer: Unable to create file \"" + out + "\": No such file or directory\n");
  EXPECT_EQ(ReadBytes(file), kLoose);
}

TEST(ResaveCommandTest, WrongArgumentCountIsAUsageError) {
  Outcome outcome = RunTransfer({"resave"});
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_EQ(outcome.err.rfind("orva-transfer: missing file operand\n", 0), 0u) << outcome.err;
  outcome = RunTransfer({"resave", "a", "b", "c"});
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_FALSE(std::filesystem::exists("a"));
}

}  // namespace
}  // namespace orva
