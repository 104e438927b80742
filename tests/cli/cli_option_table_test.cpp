// Each command's option table against the three other places that name its options: the help
// the companion prints, the man page's entries and the bash completion (driven by bash). Every
// option of a table is in each of them, and no other option is.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "command_options.h"
#include "process_runner.h"

namespace orva {
namespace {

using Spellings = std::set<std::string>;

std::string ReadText(const char* file_name) {
  std::ifstream in(file_name, std::ios::binary);
  EXPECT_TRUE(in) << file_name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Spellings TableSpellings(std::span<const cli::Option> options) {
  Spellings spellings;
  for (const cli::Option& option : options) {
    if (!option.long_name.empty()) spellings.insert("--" + std::string(option.long_name));
    if (option.letter != 0) spellings.insert(std::string{'-', option.letter});
  }
  return spellings;
}

// The options the help's option lines begin with: "  -b, --backup[=CONTROL]", "      --json".
Spellings HelpSpellings(const std::string& help) {
  static const std::regex line(R"(^  (?:(-[A-Za-z])(?:, (--[a-z][a-z-]*))?|    (--[a-z][a-z-]*)))");
  Spellings spellings;
  std::istringstream lines(help);
  for (std::string text; std::getline(lines, text);) {
    std::smatch match;
    if (!std::regex_search(text, match, line)) continue;
    for (std::size_t group = 1; group < match.size(); ++group) {
      if (match[group].matched) spellings.insert(match[group]);
    }
  }
  return spellings;
}

// The options a man page line names ("\-\-from", "\-b"), its escapes undone.
Spellings LineSpellings(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), " ");
  static const std::regex option(R"((?:^|[^-\w])(--[a-z][a-z-]*|-[A-Za-z])(?![\w-]))");
  Spellings spellings;
  for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
    spellings.insert((*it)[1]);
  }
  return spellings;
}

// The man page's option entries under COMMANDS: the program's own are the entries beside the
// commands; a command's are the entries indented under it. The entry of --help says it serves
// every command ("after a command, that command's usage and options"), so it is each command's.
struct ManOptions {
  Spellings program;
  std::map<std::string, Spellings> commands;
};

ManOptions ReadManOptions(const std::string& page) {
  ManOptions found;
  std::istringstream lines(page);
  std::string text;
  while (std::getline(lines, text) && text != ".SH COMMANDS") {
  }
  std::string command;
  int depth = 0;
  while (std::getline(lines, text) && !text.starts_with(".SH ")) {
    if (text == ".RS") ++depth;
    if (text == ".RE") --depth;
    if (text != ".TP" || !std::getline(lines, text)) continue;
    std::smatch match;
    if (depth == 0 && std::regex_search(text, match, std::regex(R"(^\.BR? (\w+))")) &&
        !match[1].str().empty() && match[1].str()[0] != '\\') {
      command = match[1];
      found.commands[command];
    } else if (depth == 0) {
      const Spellings spellings = LineSpellings(text);
      found.program.insert(spellings.begin(), spellings.end());
    } else if (depth == 1 && !command.empty()) {
      const Spellings spellings = LineSpellings(text);
      found.commands[command].insert(spellings.begin(), spellings.end());
    }
  }
  for (auto& [name, spellings] : found.commands) {
    spellings.insert("--help");
    spellings.insert("-h");
  }
  return found;
}

// What bash completes for "orva-transfer WORDS... -": each word offered, without the "=" of a
// long option that takes a value, and without "--", which ends the options.
Spellings CompletedSpellings(const std::vector<std::string>& words) {
  std::string line = "orva-transfer";
  std::string array = "orva-transfer";
  for (const std::string& word : words) {
    line += " " + word;
    array += " " + word;
  }
  line += " -";
  array += " -";
  const std::string script =
      "source /usr/share/bash-completion/bash_completion || exit 1\n"
      "source \"$1\" || exit 1\n"
      "COMP_WORDS=(" +
      array +
      ")\n"
      "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
      "COMP_LINE='" +
      line +
      "'\n"
      "COMP_POINT=${#COMP_LINE}\n"
      "COMPREPLY=()\n"
      "_orva_transfer orva-transfer - \"${COMP_WORDS[COMP_CWORD - 1]}\"\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  const test::ProcessResult run =
      test::RunProcess("/bin/bash", {"-c", script, "bash", ORVA_COMPLETION_FILE}, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  Spellings spellings;
  std::istringstream lines(run.out);
  for (std::string word; std::getline(lines, word);) {
    if (word.ends_with('=')) word.pop_back();
    if (word != "--" && !word.empty()) spellings.insert(word);
  }
  return spellings;
}

std::string Help(const std::vector<std::string>& args) {
  const test::ProcessResult run = test::RunProcess(ORVA_TRANSFER_EXE, args, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out;
}

struct TableCase {
  const char* name;
  friend void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }
  std::span<const cli::Option> options;
  std::string command;  // empty for the program's own options
};

class OptionTableTest : public ::testing::TestWithParam<TableCase> {};

TEST_P(OptionTableTest, HelpManPageAndCompletionNameTheTableAndNothingElse) {
  const TableCase& table = GetParam();
  const Spellings expected = TableSpellings(table.options);
  ASSERT_FALSE(expected.empty());

  std::vector<std::string> help_args{"--help"};
  std::vector<std::string> words;
  if (!table.command.empty()) {
    help_args.insert(help_args.begin(), table.command);
    words.push_back(table.command);
  }
  EXPECT_EQ(HelpSpellings(Help(help_args)), expected) << "the help";

  const ManOptions man = ReadManOptions(ReadText(ORVA_MAN_PAGE_SOURCE));
  if (table.command.empty()) {
    EXPECT_EQ(man.program, expected) << "the man page";
  } else {
    ASSERT_TRUE(man.commands.contains(table.command)) << "no entry in the man page";
    EXPECT_EQ(man.commands.at(table.command), expected) << "the man page";
  }

  EXPECT_EQ(CompletedSpellings(words), expected) << "the completion";
}

INSTANTIATE_TEST_SUITE_P(Commands, OptionTableTest,
                         ::testing::Values(TableCase{"Program", cli::kProgramOptions, ""},
                                           TableCase{"Read", cli::kReadOptions, "read"},
                                           TableCase{"Write", cli::kWriteOptions, "write"},
                                           TableCase{"Resave", cli::kResaveOptions, "resave"}),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                           return std::string(info.param.name);
                         });

// The man page names every command the companion has, and the reading above finds them.
TEST(OptionTableTest, ManPageHasAnEntryForEachCommand) {
  const ManOptions man = ReadManOptions(ReadText(ORVA_MAN_PAGE_SOURCE));
  std::set<std::string> commands;
  for (const auto& [name, spellings] : man.commands) commands.insert(name);
  EXPECT_EQ(commands, (std::set<std::string>{"read", "resave", "write"}));
}

}  // namespace
}  // namespace orva
