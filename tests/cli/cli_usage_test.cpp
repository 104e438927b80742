// How the companion speaks: usage errors as GNU tools give them, and names printed so that they
// cannot forge a line or reach the terminal as a control sequence. (Its help: cli_help_test.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "command_suggestion.h"
#include "option_table.h"
#include "printed_name.h"
#include "process_runner.h"
#include "test_support.h"
#include "usage_error.h"
#include "utf8.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// ---------------------------------------------------------------------------------------------
// Printed names

struct NameCase {
  // Goes into the test's full name through the generator at the end of the suite, so gtest needs
  // it to be unique within the suite and made of letters, digits and underscores. Rows fill the
  // fields by position, so their order matters.
  const char* name;
  // gtest finds this by argument lookup when it prints a parameter. Without it the struct would be
  // dumped as raw bytes; with it a test listing shows just the row's name and none of the control
  // bytes in raw.
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
  // Built from a C string literal, so a NUL byte in a row would cut the name short there.
  std::string raw;
  // Equal to raw when the name can be shown as it stands; otherwise the quoted form.
  std::string printed;   // PrintedName
  // Quoted even for a plain name: demos/a/app.lpi is expected as 'demos/a/app.lpi'.
  std::string argument;  // QuotedArgument
};

// Adds nothing to gtest's fixture; it exists so that several TEST_P bodies can run over the same
// rows.
class PrintedNameTest : public ::testing::TestWithParam<NameCase> {};

// Compares both printers with the row's exact text first, then checks a property that must hold
// for whatever they return, so a new row gets that check without further work.
TEST_P(PrintedNameTest, QuotedOnlyWhenItMustBe) {
  EXPECT_EQ(cli::PrintedName(GetParam().raw), GetParam().printed);
  EXPECT_EQ(cli::QuotedArgument(GetParam().raw), GetParam().argument);
  // Whatever the name holds, what is printed is one line of printable UTF-8.
  for (const std::string& shown :
       {cli::PrintedName(GetParam().raw), cli::QuotedArgument(GetParam().raw)}) {
    // Rows such as NotUtf8 and CutSequence start from broken sequences, so this holds only if the
    // bad bytes were turned into ASCII escapes.
    EXPECT_TRUE(IsValidUtf8(shown)) << shown;
    // The byte must be unsigned: with a signed char, the bytes of "\xC5\x81" would be negative and
    // fail the first comparison. Bytes from 0x80 up pass here, so a two-byte C1 control is covered
    // by the exact text of its row, not by this loop.
    for (unsigned char c : shown) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << static_cast<int>(c);
  }
}

#ifndef _WIN32
// The quoted form is the shell's own: bash reads it back as the very bytes of the name.
TEST_P(PrintedNameTest, TheShellReadsTheQuotedFormBack) {
  // Both forms are tried because they differ for plain names: PrintedName leaves those bare, while
  // QuotedArgument gives a quoted word that bash can parse.
  for (const std::string& shown :
       {cli::PrintedName(GetParam().raw), cli::QuotedArgument(GetParam().raw)}) {
    // A bare name such as "my demo $x*;(1).lpi" was never meant as shell text: bash would split
    // it, expand it and end the command at the semicolon.
    if (shown == GetParam().raw) continue;  // shown as it is, not quoted
    // The quoted form is pasted into the command text so that bash itself undoes the quoting.
    // $'...' is not understood by every plain sh, hence bash by name. printf %s adds no line feed,
    // so the output can be compared byte for byte with the name.
    ProcessResult run = test::RunProcess("/bin/bash", {"-c", "printf %s " + shown}, "");
    // Checked with bash's own error text, since unbalanced quotes would show up here as a syntax
    // error.
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, GetParam().raw) << shown;
  }
}
#endif

// Printable runs stand in '...' and runs of control or invalid bytes in $'...', side by side as
// one shell word. "x\t" becomes 'x' followed by $'\t'. A byte without a letter escape becomes
// three octal digits: 0x1B is \033, and U+009B, stored as C2 9B, is \302\233. An apostrophe closes
// the quotes, stands escaped and reopens them: it's gives 'it'\''s'. A word that starts with a
// control byte begins with an empty ''.
INSTANTIATE_TEST_SUITE_P(
    Names, PrintedNameTest,
    ::testing::Values(
        NameCase{"Plain", "demos/a/app.lpi", "demos/a/app.lpi", "'demos/a/app.lpi'"},
        // Names as users have them stay as they are: ordinary output does not change.
        NameCase{"SpacesAndShellSigns", "my demo $x*;(1).lpi", "my demo $x*;(1).lpi",
                 "'my demo $x*;(1).lpi'"},
        NameCase{"Backslashes", "C:\\demos\\a.lpi", "C:\\demos\\a.lpi", "'C:\\demos\\a.lpi'"},
        NameCase{"Apostrophe", "it's.lpi", "it's.lpi", "'it'\\''s.lpi'"},
        NameCase{"Utf8", "\xC5\x81ukasz/\xE4\xB8\xAD.lpi", "\xC5\x81ukasz/\xE4\xB8\xAD.lpi",
                 "'\xC5\x81ukasz/\xE4\xB8\xAD.lpi'"},
        NameCase{"NoBreakSpaceIsPrintable",
                 "a\xC2\xA0"
                 "b",
                 "a\xC2\xA0"
                 "b",
                 "'a\xC2\xA0"
                 "b'"},
        NameCase{"Empty", "", "''", "''"},
        // The forged report lines and the colour escape of a planted file name.
        NameCase{"ForgedLines", "a.lpi: written\nfake.lpi: written\n\x1B[1;32mok.lpi",
                 "'a.lpi: written'$'\\n''fake.lpi: written'$'\\n\\033''[1;32mok.lpi'",
                 "'a.lpi: written'$'\\n''fake.lpi: written'$'\\n\\033''[1;32mok.lpi'"},
        NameCase{"LeadingLineFeed", "\nx", "''$'\\n''x'", "''$'\\n''x'"},
        NameCase{"TrailingTab", "x\t", "'x'$'\\t'", "'x'$'\\t'"},
        NameCase{"EveryLetterEscape", "\a\b\t\n\v\f\r", "''$'\\a\\b\\t\\n\\v\\f\\r'",
                 "''$'\\a\\b\\t\\n\\v\\f\\r'"},
        NameCase{"OtherControls", "\x01\x1F\x7F", "''$'\\001\\037\\177'", "''$'\\001\\037\\177'"},
        // C1 controls (here CSI, U+009B) are obeyed by some terminals like ESC [.
        NameCase{"C1Control",
                 "a\xC2\x9B"
                 "2J",
                 "'a'$'\\302\\233''2J'", "'a'$'\\302\\233''2J'"},
        NameCase{"NotUtf8",
                 "a\xFF"
                 "b.lpi",
                 "'a'$'\\377''b.lpi'", "'a'$'\\377''b.lpi'"},
        NameCase{"CutSequence", "a\xC3", "'a'$'\\303'", "'a'$'\\303'"},
        NameCase{"Surrogate", "\xED\xA0\x80", "''$'\\355\\240\\200'", "''$'\\355\\240\\200'"},
        NameCase{"ApostropheBesideAControl", "'\n'", "''\\'''$'\\n'''\\'''",
                 "''\\'''$'\\n'''\\'''"},
        NameCase{"BackslashBeforeAControl", "a\\\n", "'a\\'$'\\n'", "'a\\'$'\\n'"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

// Messages of the file layer hold names in double quotes: they keep their form, and only a
// message that holds something unprintable is escaped, backslashes with it, so it stays one
// line that reads back unambiguously.
TEST(PrintedMessageTest, EscapedOnlyWhenItMustBe) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Unable to open file \"C:\\x\\a.lpi\": No such file or directory",
       "Unable to open file \"C:\\x\\a.lpi\": No such file or directory"},
      {"In 'file:///t/a%0Ab.lpi' (line 1 pos 1): Illegal at document level",
       "In 'file:///t/a%0Ab.lpi' (line 1 pos 1): Illegal at document level"},
      {"Unable to open file \"/t/a\nok.lpi: written\": x",
       "Unable to open file \"/t/a\\nok.lpi: written\": x"},
      {"Unable to create file \"C:\\d\\\x1B[2J\xFF\": y",
       "Unable to create file \"C:\\\\d\\\\\\033[2J\\377\": y"},
      {"\xC5\x81ukasz \xC2\x85", "\xC5\x81ukasz \\302\\205"},
      {"", ""},
  };
  for (const auto& [message, printed] : cases) {
    // On failure the expected text is shown rather than the message, which keeps raw control bytes
    // out of the test log.
    EXPECT_EQ(cli::PrintedMessage(message), printed) << printed;
  }
}

// ---------------------------------------------------------------------------------------------
// Options as GNU tools spell them

constexpr cli::Option kOptions[] = {
    {0, "from", 0, cli::OptionValueKind::kRequired},
    {1, "settings", 0, cli::OptionValueKind::kRequired},
    {2, "dry-run"},
    {3, "verbose"},
    {4, "backup", 'b', cli::OptionValueKind::kOptional},
    {5, "suffix", 'S', cli::OptionValueKind::kRequired},
    {6, "help", 'h'},
};

// One command line before and after SpelledOut, which turns shortened names into full ones and
// splits bundled letters into separate words.
struct SpellingCase {
  const char* name;
  friend void PrintTo(const SpellingCase& c, std::ostream* os) { *os << c.name; }
  // The words as typed after the program's name.
  std::vector<std::string> args;
  // May hold more words than args, since a bundle is split: "-bS.old" becomes three.
  std::vector<std::string> spelled;
};

// Binds the rows to the test below; the option table they are resolved against is the shared
// kOptions.
class OptionSpellingTest : public ::testing::TestWithParam<SpellingCase> {};

// The rows depend on which names in kOptions share a beginning. "--d" works because dry-run is the
// one name starting with d; adding another such option would make that row ambiguous.
TEST_P(OptionSpellingTest, FullSpellingOfWhatGnuToolsAccept) {
  EXPECT_EQ(cli::SpelledOut(GetParam().args, kOptions), GetParam().spelled);
}

// In "-bS.old", b has an optional value, which it takes only after an equals sign in the long
// form, so S is read as the next letter; S requires a value and takes the rest, ".old". In "-bS"
// nothing is left for S, so it takes the next word, even "-x". "--fr=a=b" is split at its first
// equals sign. Unknown options pass through without an error, so that a later step can report
// them.
INSTANTIATE_TEST_SUITE_P(
    Args, OptionSpellingTest,
    ::testing::Values(
        SpellingCase{"FullNamesStay",
                     {"--from", "s.lpi", "--dry-run", "t"},
                     {"--from", "s.lpi", "--dry-run", "t"}},
        SpellingCase{"ShortenedNames",
                     {"--verb", "--fr", "s.lpi", "--d", "t"},
                     {"--verbose", "--from", "s.lpi", "--dry-run", "t"}},
        SpellingCase{"ShortenedNameWithItsValue", {"--fr=a=b", "t"}, {"--from=a=b", "t"}},
        SpellingCase{"OptionalValueOnlyAfterEquals",
                     {"--back=t", "--backup", "t"},
                     {"--backup=t", "--backup", "t"}},
        // A value is a value, whatever it looks like: it is not spelled out.
        SpellingCase{"ValueThatLooksLikeAnOption",
                     {"--from", "--dry", "-S", "-bh", "t"},
                     {"--from", "--dry", "-S", "-bh", "t"}},
        SpellingCase{"BundledLetters", {"-bS.old", "t"}, {"-b", "-S", ".old", "t"}},
        SpellingCase{
            "BundleEndingInALetterWithAValue", {"-bS", "-x", "t"}, {"-b", "-S", "-x", "t"}},
        SpellingCase{"UnknownLettersAndNamesLeftToTheCommand",
                     {"-bq", "--bogus", "--", "t"},
                     {"-b", "-q", "--bogus", "--", "t"}},
        SpellingCase{"EverythingAfterTheEndOfOptionsStays",
                     {"t", "--", "--verb", "-bS", "--"},
                     {"t", "--", "--verb", "-bS", "--"}},
        SpellingCase{"LoneDashIsAnOperand", {"-", "--"}, {"-", "--"}}),
    [](const ::testing::TestParamInfo<SpellingCase>& info) {
      // Replaces gtest's default numbering, so a failure names its row, as in
      // Args/OptionSpellingTest.FullSpellingOfWhatGnuToolsAccept/BundledLetters.
      return std::string(info.param.name);
    });

// A plain TEST may reuse the suite name here: the parameterized one is registered as
// Args/OptionSpellingTest, so gtest does not see two fixtures under one name.
TEST(OptionSpellingTest, AmbiguousOrValueGivenToAFlagIsAUsageError) {
  // Turns the outcome into text, so that one comparison checks both that an error was raised and
  // what it says.
  const auto reason = [](const std::vector<std::string>& args) {
    try {
      // The result is dropped on purpose; only the exception matters here.
      cli::SpelledOut(args, kOptions);
    } catch (const cli::UsageError& error) {
      return std::string(error.what());
    }
    // Reached when nothing was thrown. The text matches no real message, so a missing error fails
    // with a readable difference.
    return std::string("(no error)");
  };
  // Both settings and suffix begin with s; the possibilities come in the order of the table.
  EXPECT_EQ(reason({"--s", "x"}),
            "option '--s' is ambiguous; possibilities: '--settings' '--suffix'");
  // The message names the option in full although it was typed shortened.
  EXPECT_EQ(reason({"--verb=1"}), "option '--verbose' doesn't allow an argument");
  // An equals sign with nothing after it still counts as giving a value.
  EXPECT_EQ(reason({"--dry-run="}), "option '--dry-run' doesn't allow an argument");
}

// ---------------------------------------------------------------------------------------------
// Suggestions for a mistyped command

TEST(EditDistanceTest, CountsEachKindOfEditOnce) {
  // The views point at string literals, so they outlive the loop.
  struct Case {
    std::string_view a, b;
    std::size_t distance;
  };
  // "rd" needs e and a inserted, hence 2. For "ca" and "abc", swapping to "ac" and then inserting
  // b between the swapped letters would take 2, but that edits the same part twice, so 3 is
  // expected. The two accented letters differ in their second byte alone, which makes 1, with no
  // folding of case outside ASCII.
  const Case cases[] = {
      {"", "", 0},
      {"", "read", 4},
      {"read", "read", 0},
      {"wirte", "write", 1},  // a swap of neighbours is one edit, not two
      {"raed", "read", 1},
      {"rd", "read", 2},
      {"resav", "resave", 1},
      {"rewrite", "write", 2},
      {"WrItE", "write", 0},        // ASCII letters without their case
      {"\xC3\x89", "\xC3\xA9", 1},  // other bytes as they are
      {"ca", "abc", 3},  // each part edited once: no swap followed by an insertion between
      {"redo", "read", 2},
      {"kitten", "sitting", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cli::EditDistance(c.a, c.b), c.distance) << c.a << " / " << c.b;
    // The distance must not depend on which word was typed, so each pair is also measured the
    // other way round.
    EXPECT_EQ(cli::EditDistance(c.b, c.a), c.distance) << c.b << " / " << c.a;
  }
}

TEST(SimilarCommandsTest, OnlyWhatIsNearEnoughToBeATypo) {
  // Passed as the candidates, so the function is tested without relying on the program's real
  // command list.
  constexpr std::string_view kCommands[] = {"read", "write", "resave", "help"};
  // Every accepted word here is at most one edit away: "wrtie" swaps two neighbours, "resve" lacks
  // an a, and "READ" is at distance 0 because case is ignored. "wrt" is two edits from "write" and
  // gets no suggestion, and neither does empty input.
  const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> cases = {
      {"wirte", {"write"}},
      {"wrtie", {"write"}},
      {"writ", {"write"}},
      {"writer", {"write"}},
      {"READ", {"read"}},
      {"rea", {"read"}},
      {"resve", {"resave"}},
      {"hlep", {"help"}},
      // Too far, or too short to tell.
      {"copy", {}},
      {"save", {}},  // two edits in four letters: too many
      {"redo", {}},
      {"wrt", {}},
      {"rd", {}},
      {"r", {}},
      {"", {}},
      {"reads-all", {}},
  };
  for (const auto& [typed, similar] : cases) {
    EXPECT_EQ(cli::SimilarCommands(typed, kCommands), similar) << typed;
  }
  // Only the nearest are given, all of them in their order when several are as near.
  constexpr std::string_view kNear[] = {"rebase", "revert", "reset", "rest"};
  // Changing the second s to e gives "reset" and dropping it gives "rest": one edit each, so both
  // are returned, in the order of the candidates.
  EXPECT_EQ(cli::SimilarCommands("resst", kNear), (std::vector<std::string_view>{"reset", "rest"}));
  // "revert" is one edit away, the last letter; the other three are further off and are left out.
  EXPECT_EQ(cli::SimilarCommands("revers", kNear), (std::vector<std::string_view>{"revert"}));
}

// What the reader hands a command: each option as its row's id with its value ("ID" or
// "ID=VALUE"), in the order given, and the operands apart.
struct ReaderCase {
  const char* name;
  friend void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }
  // The words handed to the reader, still shortened and bundled as a user may type them.
  std::vector<std::string> args;
  // An option without a value and one with an empty value are told apart: "4" against "4=".
  std::vector<std::string> options;
  // What remains once options and their values are taken out, without the "--" that ended the
  // options.
  std::vector<std::string> operands;
};

// Runs over the same kOptions as the spelling tests, so the ids in the rows are those of that
// table.
class OptionReaderTest : public ::testing::TestWithParam<ReaderCase> {};

// Drains the reader and compares options and operands separately; how the two were interleaved on
// the command line is not checked.
TEST_P(OptionReaderTest, GivesEachOptionsRowAndValue) {
  cli::OptionReader reader(GetParam().args, kOptions);
  std::vector<std::string> options;
  cli::Arguments operands;
  // Next fills item for each option and returns false at the end, while operands met on the way go
  // into the second argument. One item serves all calls, so a value left over from the call before
  // would show: after "5=.old" the next entry must be "6", not "6=.old".
  for (cli::OptionItem item; reader.Next(item, operands);) {
    // Tests whether a value is present, not whether it is empty, so "--backup=" is recorded as
    // "4=".
    options.push_back(std::to_string(item.id) + (item.value ? "=" + *item.value : ""));
  }
  EXPECT_EQ(options, GetParam().options);
  EXPECT_EQ(operands, GetParam().operands);
}

// "--back t" leaves t as an operand because an optional value needs the equals sign, whereas "--fr
// s.lpi" takes the next word as a required value. In "-bS.old" the reader gives id 4 and then id 5
// with ".old". Only the first "--" ends the options; the later one is an operand like any other,
// and so is a lone "-".
INSTANTIATE_TEST_SUITE_P(
    Args, OptionReaderTest,
    ::testing::Values(ReaderCase{"ValueAfterTheNameOrItsEquals",
                                 {"--fr", "s.lpi", "t", "--settings=a=b"},
                                 {"0=s.lpi", "1=a=b"},
                                 {"t"}},
                      ReaderCase{"ValueThatLooksLikeAnOption",
                                 {"--from", "--dry", "-S", "-bh"},
                                 {"0=--dry", "5=-bh"},
                                 {}},
                      ReaderCase{"OptionalValueOnlyAfterEquals",
                                 {"--back", "t", "--backup=", "-b"},
                                 {"4", "4=", "4"},
                                 {"t"}},
                      ReaderCase{"BundledLettersAndTheRestOfTheWord",
                                 {"-bS.old", "-hb"},
                                 {"4", "5=.old", "6", "4"},
                                 {}},
                      ReaderCase{"OperandsAfterTheEndOfOptions",
                                 {"t", "--", "--verb", "-b", "--"},
                                 {},
                                 {"t", "--verb", "-b", "--"}},
                      ReaderCase{"LoneDashIsAnOperand", {"-", "--d"}, {"2"}, {"-"}}),
    [](const ::testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

TEST(OptionReaderTest, UnknownOptionOrMissingValueIsAUsageErrorWhereItStands) {
  // The counterpart of the helper in the spelling tests, but it has to read to the end, because
  // errors come up as the words are reached.
  const auto reason = [](const std::vector<std::string>& args) {
    try {
      // Constructed inside the try block, so an error counts whether the constructor or Next
      // raises it.
      cli::OptionReader reader(args, kOptions);
      cli::Arguments operands;
      // The empty body is intended: calling Next until it returns false or throws is the whole
      // test.
      for (cli::OptionItem item; reader.Next(item, operands);) {
      }
    } catch (const cli::UsageError& error) {
      return std::string(error.what());
    }
    return std::string("(no error)");
  };
  // The valid --verbose is read first, then the first unknown option stops the reading, so -q is
  // never mentioned. The unknown word is quoted whole, with its value.
  EXPECT_EQ(reason({"--verbose", "--bogus=1", "-q"}), "unrecognized option '--bogus=1'");
  // b is a known letter, so the error comes from the second letter of the same word.
  EXPECT_EQ(reason({"-bq", "--bogus"}), "invalid option -- 'q'");
  // The shortened name is given in full, while an option typed as a letter is named by its letter,
  // as in the next check.
  EXPECT_EQ(reason({"t", "--fr"}), "missing operand after '--from'");
  EXPECT_EQ(reason({"-b", "-S"}), "missing operand after '-S'");
  // After "--" the same words that failed above are operands and raise nothing.
  EXPECT_EQ(reason({"--", "--bogus", "-q"}), "(no error)");
}

// ---------------------------------------------------------------------------------------------
// Usage errors, from the real program

class CliUsageTest : public ::testing::Test {
 protected:
  // Runs the program in the test's own directory, so that relative names such as p.lpi in the
  // arguments refer to files there.
  ProcessResult Transfer(const std::vector<std::string>& args) {
    return test::RunProcess(ORVA_TRANSFER_EXE, args, test::Utf8Name(temp_.path()));
  }

  // gtest builds a new fixture object for each test, so no test sees the files of another.
  TempDir temp_;
};

// One faulty call of the real program and the reason it must give.
struct UsageCase {
  const char* name;
  friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
  std::vector<std::string> args;
  // Only the middle of the expected message; the test adds the program's name before it and the
  // pointer to --help after it.
  std::string reason;
};

// CliUsageTest already derives from ::testing::Test, so the parameter comes through
// WithParamInterface; TestWithParam would bring in a second Test base.
class CliUsageErrorTest : public CliUsageTest, public ::testing::WithParamInterface<UsageCase> {};

// One line with the reason, one that points to --help, exit code 2, nothing on the output a
// script may be reading, and nothing written.
TEST_P(CliUsageErrorTest, OneReasonAndAPointerToHelp) {
  // Gives the rows that name p.lpi an existing file, so the error has to come from the arguments
  // and not from a missing project, and a command that went ahead wrongly would have something to
  // change.
  WriteBytes(temp_.path() / "p.lpi", "<CONFIG/>\n");
  ProcessResult run = Transfer(GetParam().args);
  EXPECT_EQ(run.exit_code, 2);
  // The whole error output is compared, so an extra warning or a second reason fails the test too.
  EXPECT_EQ(run.err, "orva-transfer: " + GetParam().reason +
                         "\nTry 'orva-transfer --help' for more information.\n");
  EXPECT_EQ(run.out, "");
  std::vector<std::string> left;
  // Lists the directory to catch stray files, for example one named after a misread option. The
  // iterator promises no order, which does not matter while one name is expected.
  for (const fs::directory_entry& item : fs::directory_iterator(temp_.path())) {
    left.push_back(test::Utf8Name(item.path().filename()));
  }
  EXPECT_EQ(left, std::vector<std::string>{"p.lpi"});
  // The listing cannot show an overwritten file, so the contents are compared as well.
  EXPECT_EQ(ReadBytes(temp_.path() / "p.lpi"), "<CONFIG/>\n");
}

// "READ" is at distance 0 from "read" but is still refused, with a suggestion. An empty operand
// counts as one, so in {"read", "", "x"} the extra one is x. Options are checked per command: -j
// is invalid for read, while write takes it and needs a number. "--jobs -2" takes -2 as the value,
// so the complaint is about the number, not about an unknown option. The jobs text must be a
// number as a whole, so "4x" fails, and twenty nines exceed 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Calls, CliUsageErrorTest,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "missing command operand"},
        UsageCase{"UnknownCommand", {"copy", "a"}, "unrecognized command 'copy'"},
        UsageCase{"MistypedWrite",
                  {"wirte", "--from", "p.lpi", "p.lpi"},
                  "'wirte' is not a command; did you mean 'write'?"},
        UsageCase{
            "MistypedRead", {"raed", "p.lpi"}, "'raed' is not a command; did you mean 'read'?"},
        UsageCase{"MistypedResave",
                  {"resav", "p.lpi"},
                  "'resav' is not a command; did you mean 'resave'?"},
        UsageCase{"CommandInCapitals", {"READ"}, "'READ' is not a command; did you mean 'read'?"},
        UsageCase{"MistypedHelp", {"hepl"}, "'hepl' is not a command; did you mean 'help'?"},
        UsageCase{"NothingNearEnough", {"redo", "p.lpi"}, "unrecognized command 'redo'"},
        UsageCase{"MistypedCommandQuoted",
                  {"wri\nte"},
                  "'wri'$'\\n''te' is not a command; did you mean 'write'?"},
        UsageCase{"UnknownOptionForACommand", {"--bogus"}, "unrecognized option '--bogus'"},
        UsageCase{"UnknownLetterForACommand", {"-x"}, "invalid option -- 'x'"},
        UsageCase{"ReadNothing", {"read"}, "missing project file operand"},
        UsageCase{
            "ReadUnknownOption", {"read", "--bogus", "p.lpi"}, "unrecognized option '--bogus'"},
        UsageCase{
            "ReadUnknownOptionAlone", {"read", "--unknown"}, "unrecognized option '--unknown'"},
        UsageCase{"ReadUnknownLetter", {"read", "p.lpi", "-j"}, "invalid option -- 'j'"},
        UsageCase{"ReadTwoFiles", {"read", "p.lpi", "b"}, "extra operand 'b'"},
        UsageCase{"ReadEmptyAndAnother", {"read", "", "x"}, "extra operand 'x'"},
        UsageCase{"ResaveNothing", {"resave"}, "missing file operand"},
        UsageCase{"ResaveThreeFiles", {"resave", "p.lpi", "b", "c"}, "extra operand 'c'"},
        // It once wrote a file named "--dry-run".
        UsageCase{"ResaveOptionAsOut",
                  {"resave", "p.lpi", "--dry-run"},
                  "unrecognized option '--dry-run'"},
        UsageCase{"WriteNothing", {"write"}, "missing --from PROJECT or --settings INI"},
        UsageCase{
            "WriteNoSource", {"write", "demo.lpi"}, "missing --from PROJECT or --settings INI"},
        UsageCase{"WriteNoDemo", {"write", "--from", "p.lpi"}, "missing target operand"},
        UsageCase{
            "FromWithoutName", {"write", "demo.lpi", "--from"}, "missing operand after '--from'"},
        UsageCase{
            "SettingsWithoutName", {"write", "--settings"}, "missing operand after '--settings'"},
        UsageCase{"TwoSources",
                  {"write", "--from", "a", "--from", "b", "demo.lpi"},
                  "only one --from or --settings may be given"},
        UsageCase{"ProjectAndSettings",
                  {"write", "--from", "a", "--settings", "b", "demo.lpi"},
                  "only one --from or --settings may be given"},
        UsageCase{"SourcesWithEquals",
                  {"write", "--from=a", "--settings=b", "demo.lpi"},
                  "only one --from or --settings may be given"},
        UsageCase{"WriteUnknownOption",
                  {"write", "--from", "p.lpi", "--bogus", "p.lpi"},
                  "unrecognized option '--bogus'"},
        UsageCase{"FlagWithAValue",
                  {"write", "--from", "p.lpi", "--verbose=yes", "p.lpi"},
                  "option '--verbose' doesn't allow an argument"},
        UsageCase{"ShortenedFlagWithAValue",
                  {"read", "--js=1", "p.lpi"},
                  "option '--json' doesn't allow an argument"},
        UsageCase{"AmbiguousOption",
                  {"write", "--from", "p.lpi", "--s", "x", "p.lpi"},
                  "option '--s' is ambiguous; possibilities: '--settings' '--suffix'"},
        UsageCase{"UnknownLetterInABundle",
                  {"write", "--from", "p.lpi", "-bq", "p.lpi"},
                  "invalid option -- 'q'"},
        UsageCase{"ShortenedOptionWithoutItsValue",
                  {"write", "p.lpi", "--fr"},
                  "missing operand after '--from'"},
        UsageCase{"JobsZero",
                  {"write", "--from", "p.lpi", "-j", "0", "p.lpi"},
                  "invalid number of jobs '0': a positive whole number is needed"},
        UsageCase{"JobsNotANumber",
                  {"write", "--from", "p.lpi", "--jobs=many", "p.lpi"},
                  "invalid number of jobs 'many': a positive whole number is needed"},
        UsageCase{"JobsNegative",
                  {"write", "--from", "p.lpi", "--jobs", "-2", "p.lpi"},
                  "invalid number of jobs '-2': a positive whole number is needed"},
        UsageCase{"JobsWithATail",
                  {"write", "--from", "p.lpi", "-j4x", "p.lpi"},
                  "invalid number of jobs '4x': a positive whole number is needed"},
        UsageCase{"JobsEmpty",
                  {"write", "--from", "p.lpi", "--jobs=", "p.lpi"},
                  "invalid number of jobs '': a positive whole number is needed"},
        UsageCase{"JobsTooMany",
                  {"write", "--from", "p.lpi", "--jobs=99999999999999999999", "p.lpi"},
                  "invalid number of jobs '99999999999999999999': a positive whole number is "
                  "needed"},
        UsageCase{"JobsWithoutItsNumber",
                  {"write", "--from", "p.lpi", "p.lpi", "-j"},
                  "missing operand after '-j'"},
        UsageCase{"WriteLetterAfterTargets",
                  {"write", "p.lpi", "--from", "p.lpi", "-n"},
                  "invalid option -- 'n'"},
        // Arguments are quoted like names: they cannot forge a line or colour the terminal.
        UsageCase{"OptionWithAnEscape",
                  {"read", "--a\x1B[31m"},
                  "unrecognized option '--a'$'\\033''[31m'"},
        UsageCase{"OperandWithALineFeed", {"read", "p.lpi", "b\nc"}, "extra operand 'b'$'\\n''c'"},
        UsageCase{"CommandWithAnApostrophe", {"it's"}, "unrecognized command 'it'\\''s'"}),
    [](const ::testing::TestParamInfo<UsageCase>& info) { return std::string(info.param.name); });

// An OUT that begins with "-" is a usage error before "--" and a file name after it.
TEST_F(CliUsageTest, ResaveOutAfterDoubleDash) {
  // Lacks the encoding and has separate open and close tags, so a real resave yields different
  // bytes and a mere copy would be noticed.
  const std::string loose = "<?xml version=\"1.0\"?>\n<CONFIG>\n</CONFIG>\n";
  WriteBytes(temp_.path() / "p.lpi", loose);
  // An assertion that stops the test: if this call were accepted, the checks below would no longer
  // show what "--" changes.
  ASSERT_EQ(Transfer({"resave", "p.lpi", "--dry-run"}).exit_code, 2);
  // Confirms that the refused call created nothing, so the file read further down must come from
  // the second call.
  EXPECT_FALSE(fs::exists(temp_.path() / "--dry-run"));
  // The same words as before with "--" added, which makes the last one the output operand.
  ProcessResult run = Transfer({"resave", "p.lpi", "--", "--dry-run"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Its line ends were all LF, and stay so.
  EXPECT_EQ(ReadBytes(temp_.path() / "--dry-run"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CONFIG/>\n");
  // With a separate output named, the input must keep its original bytes.
  EXPECT_EQ(ReadBytes(temp_.path() / "p.lpi"), loose);
}

}  // namespace
}  // namespace orva
