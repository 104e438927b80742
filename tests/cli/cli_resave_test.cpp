// `orva-transfer resave` as a real process: exit codes, what it writes, what it reports.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "process_runner.h"
#include "small_disk.h"
#include "test_support.h"
#include "traced_process.h"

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

// A project of about 3 MiB in a loose form (LF, four-space indentation, single quotes), whose
// saved form differs in every line and is written out in many pieces.
std::string LargeLooseProject() {
  std::string file = "<?xml version=\"1.0\"?>\n<CONFIG>\n    <Items>\n";
  for (int i = 0; i < 20000; ++i) {
    file += "        <Item" + std::to_string(i % 50) + " Value='" + std::string(120, 'v') +
            std::to_string(i) + "'/>\n";
  }
  return file + "    </Items>\n</CONFIG>\n";
}

// Killed at a write of the new file's content, early, midway or late, a large resave leaves the
// file its old self, and the next one its new self with nothing beside it.
TEST(ResaveLargeFileTest, KilledWhileWritingLeavesTheOldFile) {
  if (!test::HaveStrace()) GTEST_SKIP() << "no strace";
  TempDir dir;
  TempDir logs;
  const std::string loose = LargeLooseProject();
  // In a folder of an ordinary name and in one with a line break and a byte that is no UTF-8.
  for (const std::string name : {"plain", "odd\nname\xff"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path folder = dir.path() / name;
    std::filesystem::create_directory(folder);
    const std::string file = (folder / "large.lpi").string();
    WriteBytes(file, loose);
    // The writes a whole resave makes, as strace counts them.
    const std::string log = logs.File("writes.log");
    const std::string saved_file = logs.File("saved.lpi");
    const std::vector<std::string> counted =
        test::Traced("write", "", log, {ORVA_TRANSFER_EXE, "resave", file, saved_file});
    ASSERT_EQ(test::RunProcess(counted[0], {counted.begin() + 1, counted.end()}, "").exit_code, 0);
    const std::string saved = ReadBytes(saved_file);
    // strace counts each thread's calls apart, and a sanitizer build writes a few words of its
    // own: the file's writes by their number among the writes of the thread that makes them.
    std::map<std::string, int> writes_of_thread;
    std::vector<int> file_writes;
    std::istringstream calls(ReadBytes(log));
    for (std::string line; std::getline(calls, line);) {
      const std::size_t call = line.find(" write(");
      if (call == std::string::npos) continue;
      const int number = ++writes_of_thread[line.substr(0, call)];
      // strace shows a call's first bytes: the declaration, or the rest's items.
      if (line.find("<?xml", call) != std::string::npos ||
          line.find("<Item", call) != std::string::npos) {
        file_writes.push_back(number);
      }
    }
    ASSERT_GE(file_writes.size(), 3u) << ReadBytes(log);
    for (int when :
         {file_writes.front(), file_writes[file_writes.size() / 2], file_writes.back()}) {
      SCOPED_TRACE(when);
      const std::vector<std::string> traced =
          test::Traced("write", "write:signal=SIGKILL:when=" + std::to_string(when), "",
                       {ORVA_TRANSFER_EXE, "resave", file});
      const Outcome killed = test::RunProcess(traced[0], {traced.begin() + 1, traced.end()}, "");
      EXPECT_NE(killed.exit_code, 0);
      EXPECT_TRUE(ReadBytes(file) == loose) << "not the old file";
      EXPECT_EQ(test::NamesIn(folder), std::vector<std::string>{"large.lpi"});
    }
    EXPECT_EQ(RunTransfer({"resave", file}).exit_code, 0);
    EXPECT_TRUE(ReadBytes(file) == saved);
    EXPECT_EQ(test::NamesIn(folder), std::vector<std::string>{"large.lpi"});
  }
}

// On a disk that fills up midway through a large saved form, the resave fails with the
// system's reason and the file stays as it was, with nothing beside it.
TEST(ResaveLargeFileTest, FullDiskLeavesTheOldFile) {
  test::SmallDisk disk("4m");
  if (!disk.Mounted()) GTEST_SKIP() << "no small disk: " << disk.Why();
  const std::string file = (disk.path() / "large.lpi").string();
  const std::string loose = LargeLooseProject();
  WriteBytes(file, loose);
  Outcome outcome = RunTransfer({"resave", file});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err,
            "orva-transfer: Unable to create file \"" + file + "\": No space left on device\n");
  EXPECT_TRUE(ReadBytes(file) == loose);
  EXPECT_EQ(test::NamesIn(disk.path()), std::vector<std::string>{"large.lpi"});
}

}  // namespace
}  // namespace orva
