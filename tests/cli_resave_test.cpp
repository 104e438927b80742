// `orva-transfer resave` as a real process: exit codes, what it writes, what it reports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace orva {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// An exit_code of -1 means no normal exit was seen: the fork or the wait failed, or a signal ended
// the child. A real exit status lies in 0 to 255, so the two can't be confused.
struct Outcome {
  int exit_code = -1;
  std::string out;
  std::string err;
};

// Runs the program with `args`, no shell in between, and collects its two output streams.
Outcome RunTransfer(const TempDir& dir, std::vector<std::string> args) {
  // Plain files rather than pipes, so the child can't block on a full pipe while the parent sits
  // in waitpid. A test must not use these two names for its own files in `dir`.
  const std::string out_file = dir.File("stdout.txt");
  const std::string err_file = dir.File("stderr.txt");
  args.insert(args.begin(), ORVA_TRANSFER_EXE);
  std::vector<char*> argv;
  // These pointers lead into the strings of `args`, so they are taken after the insert above,
  // which may move the strings, and `args` must stay unchanged until execv.
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t child = ::fork();
  if (child == 0) {
    // A failure in the child ends with 127, which no test here expects. _exit skips the
    // destructors and exit handlers that the child copied from the test process.
    int out = ::open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  Outcome outcome;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
    outcome.exit_code = WEXITSTATUS(status);
  }
  // Read only after the wait, when the child has finished writing.
  outcome.out = ReadBytes(out_file);
  outcome.err = ReadBytes(err_file);
  // Leaves `dir` without the capture files, so a test can run the program again in the same
  // folder.
  std::filesystem::remove(out_file);
  std::filesystem::remove(err_file);
  return outcome;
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
// Against kLoose: the encoding is declared, lines end in CRLF, indentation is two spaces, the
// doubled space before Other shrinks to one, its single quotes become double while &apos; stays,
// the line break in Title becomes a space, and the empty element closes itself.
const std::string kSaved =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<CONFIG>\r\n"
    "  <ProjectOptions>\r\n"
    "    <Version Value=\"12\" Other=\"it&apos;s\"/>\r\n"
    "    <Title Value=\"two lines\"/>\r\n"
    "  </ProjectOptions>\r\n"
    "</CONFIG>\r\n";

TEST(ResaveCommandTest, RewritesFileInPlace) {
  TempDir dir;
  const std::string file = dir.File("project.lpi");
  WriteBytes(file, kLoose);
  Outcome outcome = RunTransfer(dir, {"resave", file});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(ReadBytes(file), kSaved);
}

TEST(ResaveCommandTest, WritesToOutAndLeavesFileAlone) {
  TempDir dir;
  const std::string file = dir.File("project.lpi");
  const std::string out = dir.File("saved.lpi");
  WriteBytes(file, kLoose);
  Outcome outcome = RunTransfer(dir, {"resave", file, out});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadBytes(file), kLoose);
  EXPECT_EQ(ReadBytes(out), kSaved);
}

TEST(ResaveCommandTest, MissingFileReportsOpenErrorAlone) {
  TempDir dir;
  const std::string file = dir.File("missing.lpi");
  Outcome outcome = RunTransfer(dir, {"resave", file, dir.File("out.lpi")});
  EXPECT_EQ(outcome.exit_code, 1);
  // Comparing the whole stream also proves that no second message follows.
  EXPECT_EQ(outcome.err, "Unable to open file \"" + file + "\": No such file or directory\n");
  EXPECT_EQ(outcome.out, "");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "out.lpi"));
}

TEST(ResaveCommandTest, DamagedFileReportsLoadErrorAndStaysAsItWas) {
  TempDir dir;
  const std::string file = dir.File("empty.lpi");
  WriteBytes(file, "");
  Outcome outcome = RunTransfer(dir, {"resave", file});
  EXPECT_EQ(outcome.exit_code, 1);
  // One line: "In 'URI' (line L pos P): REASON".
  EXPECT_EQ(outcome.err.rfind("In 'file:", 0), 0u) << outcome.err;
  const std::string reason = "): Root element is missing\n";
  // Stops the test here if the message is too short, since the unsigned subtraction below would
  // wrap and make substr throw.
  ASSERT_GE(outcome.err.size(), reason.size());
  EXPECT_EQ(outcome.err.substr(outcome.err.size() - reason.size()), reason);
  // The first line break is also the last character, so the report is exactly one line.
  EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1);
  EXPECT_EQ(ReadBytes(file), "");
}

TEST(ResaveCommandTest, UnwritableOutReportsCreateError) {
  TempDir dir;
  const std::string file = dir.File("project.lpi");
  // The folder `missing` is never made, so creating the file fails even for a user whom
  // permissions don't stop.
  const std::string out = dir.File("missing/saved.lpi");
  WriteBytes(file, kLoose);
  Outcome outcome = RunTransfer(dir, {"resave", file, out});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "Unable to create file \"" + out + "\": No such file or directory\n");
  EXPECT_EQ(ReadBytes(file), kLoose);
}

TEST(ResaveCommandTest, HelpExplainsResave) {
  TempDir dir;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"resave", "--help"}}) {
    Outcome outcome = RunTransfer(dir, args);
    EXPECT_EQ(outcome.exit_code, 0) << args.back();
    EXPECT_NE(outcome.out.find("resave FILE [OUT]"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.err, "");
  }
}

TEST(ResaveCommandTest, WrongArgumentCountShowsUsage) {
  TempDir dir;
  Outcome outcome = RunTransfer(dir, {"resave"});
  // Wrong usage exits with 2, while a file that can't be read or written gives 1.
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_NE(outcome.err.find("resave FILE [OUT]"), std::string::npos);
  outcome = RunTransfer(dir, {"resave", "a", "b", "c"});
  EXPECT_EQ(outcome.exit_code, 2);
  // The name is relative, and the child shares the test's working directory, so a stray file would
  // show up here.
  EXPECT_FALSE(std::filesystem::exists("a"));
}

}  // namespace
}  // namespace orva
