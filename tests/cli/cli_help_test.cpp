// The companion's help, all in one place: each command's, in every spelling that asks for it, on
// the standard output in lines that fit 80 columns, naming the commands and their options.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "process_runner.h"
#include "test_support.h"

namespace orva {
namespace {

using test::ProcessResult;
using test::TempDir;

// Runs the transfer program as a separate process and checks the help it prints. Each test hands
// its arguments to the fixture's helper, which returns the exit status and the captured output and
// error text. The parameterized suite compares the opening usage line and the line widths for each
// spelling of the request, while the single tests after it search the text for commands and
// options. Those searches look for fixed phrases, so rewording the program's help means changing
// the strings here too.
class CliHelp : public ::testing::Test {
 protected:
  // The backup settings of the environment are left out: the help must not depend on them.
  ProcessResult Transfer(const std::vector<std::string>& args) {
    test::ProcessOptions options;
    // An entry with no value stands for a variable to leave out, which differs from one set to an
    // empty string.
    options.environment = {{"VERSION_CONTROL", std::nullopt},
                           {"SIMPLE_BACKUP_SUFFIX", std::nullopt}};
    return test::RunProcess(ORVA_TRANSFER_EXE, args, test::Utf8Name(temp_.path()), options);
  }

  TempDir temp_;
};

struct HelpCase {
  // Becomes the last part of the test's name, so it must be unique in the suite and hold only
  // letters, digits and underscores.
  const char* name;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
  // instead of the raw bytes of the struct.
  friend void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }
  std::vector<std::string> args;
  // Compared whole and without its line feed, so any change of wording or spacing in the usage
  // line fails the case.
  std::string first_line;
};

// Joins the fixture's helper with GetParam(), which TEST_P needs.
class CliHelpTest : public CliHelp, public ::testing::WithParamInterface<HelpCase> {};

// The help asked for, on the standard output, in lines that fit 80 columns.
TEST_P(CliHelpTest, ShowsTheUsageAskedFor) {
  ProcessResult run = Transfer(GetParam().args);
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "");
  // With no line feed in the output, find gives npos and substr takes the whole text, so empty
  // output fails here instead of throwing.
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), GetParam().first_line);
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // the Windows console's line end
    // Counts bytes, not columns: 80 pass and 81 fail, and a character that UTF-8 encodes in two
    // bytes counts twice.
    EXPECT_LE(line.size(), 80u) << line;
  }
}

// The cases with operands or options before the help flag show that it wins wherever it stands; no
// test here creates the p.lpi they name.
INSTANTIATE_TEST_SUITE_P(
    Calls, CliHelpTest,
    ::testing::Values(
        HelpCase{"Long", {"--help"}, "Usage: orva-transfer COMMAND [ARGUMENT]..."},
        HelpCase{"Short", {"-h"}, "Usage: orva-transfer COMMAND [ARGUMENT]..."},
        HelpCase{"Word", {"help"}, "Usage: orva-transfer COMMAND [ARGUMENT]..."},
        HelpCase{"Read", {"read", "--help"}, "Usage: orva-transfer read [--json] PROJECT"},
        HelpCase{"ReadShort", {"read", "-h"}, "Usage: orva-transfer read [--json] PROJECT"},
        HelpCase{"ReadAfterOperand",
                 {"read", "p.lpi", "--help"},
                 "Usage: orva-transfer read [--json] PROJECT"},
        HelpCase{"Write",
                 {"write", "--help"},
                 "Usage: orva-transfer write --from PROJECT [OPTION]... TARGET..."},
        HelpCase{"WriteShort",
                 {"write", "-h"},
                 "Usage: orva-transfer write --from PROJECT [OPTION]... TARGET..."},
        HelpCase{"WriteAfterOptions",
                 {"write", "--from", "p.lpi", "--dry-run", "-h"},
                 "Usage: orva-transfer write --from PROJECT [OPTION]... TARGET..."},
        HelpCase{"Resave", {"resave", "--help"}, "Usage: orva-transfer resave FILE [OUT]"},
        HelpCase{"ResaveShort", {"resave", "-h"}, "Usage: orva-transfer resave FILE [OUT]"}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

TEST_F(CliHelp, HelpListsTheCommandsAndOptions) {
  ProcessResult run = Transfer({"--help"});
  // Each phrase must stand unbroken on one line of the help, since a line wrapped inside it would
  // no longer match.
  for (const char* text :
       {"read [--json] PROJECT", "write --from PROJECT [--dry-run] [--verbose] TARGET...",
        "write --settings INI [--dry-run] [--verbose] TARGET...", "resave FILE [OUT]", "-h, --help",
        "-V, --version", "'orva-transfer COMMAND --help'"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
  ProcessResult read = Transfer({"read", "-h"});
  EXPECT_NE(read.out.find("--json"), std::string::npos) << read.out;
  EXPECT_NE(read.out.find("-h, --help"), std::string::npos) << read.out;
}

TEST_F(CliHelp, HelpNamesTheOptions) {
  ProcessResult run = Transfer({"write", "--help"});
  EXPECT_EQ(run.exit_code, 0);
  // Here --dry-run and --verbose are looked for without the brackets they have in the program's
  // own help.
  for (const char* text : {"--from PROJECT", "--settings INI", "--dry-run", "--verbose",
                           "-h, --help", "\"--\" ends them", "backup"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
  // The program's own options are in the program's help.
  EXPECT_NE(Transfer({"--help"}).out.find("-V, --version"), std::string::npos);
}

TEST_F(CliHelp, HelpNamesTheBackupOptions) {
  ProcessResult run = Transfer({"write", "--help"});
  EXPECT_EQ(run.exit_code, 0);
  // The dollar names are literal text to be found in the help, not values to expand.
  for (const char* text :
       {"-b, --backup[=CONTROL]", "-S, --suffix=SUFFIX", "none/off", "numbered/t", "existing/nil",
        "simple/never", "$VERSION_CONTROL", "$SIMPLE_BACKUP_SUFFIX"}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text;
  }
}

TEST_F(CliHelp, HelpNamesTheJobsOption) {
  ProcessResult run = Transfer({"write", "--help"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_NE(run.out.find("-j, --jobs=N"), std::string::npos) << run.out;
}

TEST_F(CliHelp, HelpExplainsResave) {
  // The same synopsis must appear in both the program's help and the command's own, where the
  // usage line already contains it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--help"}, std::vector<std::string>{"resave", "--help"}}) {
    ProcessResult outcome = Transfer(args);
    EXPECT_EQ(outcome.exit_code, 0) << args.back();
    EXPECT_NE(outcome.out.find("resave FILE [OUT]"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.err, "");
  }
}

}  // namespace
}  // namespace orva
