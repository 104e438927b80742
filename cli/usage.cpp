// Each command's help beside its table of options, whose lines the help prints.
#include <string>

#include "command_options.h"
#include "commands.h"

namespace orva::cli {
namespace {

using enum OptionValueKind;

// Each text fits 80 columns.

constexpr Option kProgramOptionRows[] = {
    {ProgramOption::kHelp, "help", 'h', kNone, "", "display this help and exit"},
    {ProgramOption::kVersion, "version", 'V', kNone, "", "output version information and exit"},
};

// The first field of a row is what ReadCommand switches on after OptionReader has matched the
// argument, so a new row also needs a case there. A short name of 0 stands for no letter: --json
// has none, while help is also -h. JSON output uses null for a key without a place because the
// empty string is a value the file can really hold.
constexpr Option kReadOptionRows[] = {
    {ReadOption::kJson, "json", 0, kNone, "",
     "print one JSON object with the exact values instead, null for\n"
     "a key whose place the file lacks (bytes that are not UTF-8\n"
     "become U+FFFD, with a warning)"},
    {ReadOption::kHelp, "help", 'h', kNone, "", "display this help and exit"},
};

// The value kind is a contract with ParseWriteCall: it dereferences item.value unchecked for
// --from, --settings and --jobs, so these must stay kRequired, while --backup is kOptional and is
// tested first. The value text carries its own separator, a space in " PROJECT" or the equals sign
// in "=N". For --check, a failed TARGET outranks a changed one: with one of each the status is 3,
// not 1. A dry run ignores N and takes the targets one after another, and it prints no --verbose
// lines.
constexpr Option kWriteOptionRows[] = {
    {WriteOption::kFrom, "from", 0, kRequired, " PROJECT",
     "take the values from the project file PROJECT"},
    {WriteOption::kSettings, "settings", 0, kRequired, " INI",
     "take the values the window stored in INI"},
    {WriteOption::kDryRun, "dry-run", 0, kNone, "",
     "write nothing; show for each TARGET the values that\n"
     "would change (old -> new), the MinSdk/Support items,\n"
     "the local.properties lines that would go (-) or\n"
     "come (+), and the backups; a TARGET the write would\n"
     "fail on is reported with its error; more than one\n"
     "TARGET ends with a count"},
    {WriteOption::kCheck, "check", 0, kNone, "",
     "a dry run whose exit status says whether anything\n"
     "would change: 0 when every TARGET is up to date,\n"
     "1 when any would change, 3 when any could not be\n"
     "checked (it does not load, it is refused)"},
    {WriteOption::kJson, "json", 0, kNone, "",
     "with --dry-run or --check: the report as JSON Lines\n"
     "on standard output, one object per TARGET, then a\n"
     "summary object (fields in orva-transfer(1));\n"
     "errors stay on standard error"},
    {WriteOption::kVerbose, "verbose", 0, kNone, "",
     "print a line for each TARGET written (or unchanged:\n"
     "a file that would not change is left alone)"},
    {WriteOption::kBackup, "backup", 'b', kOptional, "[=CONTROL]",
     "before a file is replaced (the project file, and\n"
     "local.properties when it exists), keep its old\n"
     "bytes beside it, as cp does: CONTROL none/off,\n"
     "numbered/t (FILE.~N~), existing/nil (numbered if\n"
     "FILE has numbered backups, else simple),\n"
     "simple/never (FILE~); without CONTROL from\n"
     "$VERSION_CONTROL, else existing"},
    {WriteOption::kSuffix, "suffix", 'S', kRequired, "=SUFFIX",
     "the suffix of simple backups (else\n"
     "$SIMPLE_BACKUP_SUFFIX, else ~); asks for backups"},
    {WriteOption::kJobs, "jobs", 'j', kRequired, "=N",
     "write up to N demos at once (else as many as there\n"
     "are processors); the messages, their order and\n"
     "the files are those of -j 1, one after another"},
    {WriteOption::kHelp, "help", 'h', kNone, "", "display this help and exit"},
};

// Even with help as its only row, this table is needed: ResaveCommand reads its arguments through
// it, which keeps options apart from the file operands.
constexpr Option kResaveOptionRows[] = {
    {ResaveOption::kHelp, "help", 'h', kNone, "", "display this help and exit"},
};

}  // namespace

// These spans are how other source files reach the arrays above, which are local to this one.
// Parser and help text share the same span, as ReadCommand and ReadUsage do with kReadOptions, so
// a new row reaches both. The length comes from the array, and the arrays live as long as the
// program, so a span never dangles.
const std::span<const Option> kProgramOptions = kProgramOptionRows;
const std::span<const Option> kReadOptions = kReadOptionRows;
const std::span<const Option> kWriteOptions = kWriteOptionRows;
const std::span<const Option> kResaveOptions = kResaveOptionRows;

// The synopses and exit codes here are typed by hand, unlike the option lines, so a change to a
// command's options or to Batch::End has to be carried over. The 17 given to OptionLines equals
// the number of spaces before each command description.
std::string ProgramUsage() {
  return "Usage: orva-transfer COMMAND [ARGUMENT]...\n"
         "  or:  orva-transfer -h | --help | -V | --version\n"
         "Carry the Android build settings of a Lazarus or CodeTyphon project file into\n"
         "ORVA demo projects, as the window orva-demo-config does, for scripts and for\n"
         "many demos at once.\n"
         "\n"
         "Commands:\n"
         "  read [--json] PROJECT\n"
         "                 print the seven values PROJECT holds, one Key=Value line each\n"
         "  write --from PROJECT [--dry-run] [--verbose] TARGET...\n"
         "  write --settings INI [--dry-run] [--verbose] TARGET...\n"
         "                 write the seven values of PROJECT, or those the window stored\n"
         "                 in its settings file INI, into each TARGET demo project file\n"
         "                 (a folder stands for every project file under it); --check\n"
         "                 tells by its exit status whether any would change, and\n"
         "                 --dry-run --json gives the report as JSON Lines\n"
         "  resave FILE [OUT]\n"
         "                 load a project file and save it in the IDE's own form, to OUT\n"
         "                 or over FILE\n"
         "\n"
         "Options:\n" +
         OptionLines(kProgramOptions, 17) +
         "\n"
         "'orva-transfer COMMAND --help' describes one COMMAND and its options.\n"
         "Exit status: 0 on success, 1 when a file could not be read or written or was\n"
         "refused (for write: when any TARGET failed), 2 when the command line is wrong;\n"
         "for write --check: 0 when every TARGET is up to date, 1 when any would change,\n"
         "3 when any could not be checked.\n";
}

// ReadCommand prints this as soon as it meets -h or --help, before it counts operands, so help
// works without a PROJECT. The backslashes are escaped once for C++: four in the source print as
// two, which is how ListingText shows a single backslash. The warning described here belongs to
// the plain listing; with --json the null marks such a key instead.
std::string ReadUsage() {
  return "Usage: orva-transfer read [--json] PROJECT\n"
         "Print the seven values the project file PROJECT holds, one Key=Value line\n"
         "each, in table order. In these lines a line feed shows as \\n, a carriage\n"
         "return as \\r and a backslash as \\\\. A key whose place the file lacks is\n"
         "listed empty, and one warning on standard error names all such keys\n"
         "(\"PROJECT has no place for NdkPath, Libraries; they are listed empty\").\n"
         "A file that holds none of the seven places is refused (exit status 1).\n"
         "\n" +
         OptionLines(kReadOptions, 17);
}

// Options may stand between targets because OptionReader adds operands to call.targets as it goes:
// "a.lpi --from p.lpi b.lpi" gives the targets a.lpi and b.lpi. The exit status 1 described here
// is that of a real write; under --check a failed TARGET gives 3. The closing count of a write
// appears only when there was a failure and more than one target. OptionLines gets 24 here, not
// 17, as "--backup[=CONTROL]" alone takes 18 characters.
std::string WriteUsage() {
  return "Usage: orva-transfer write --from PROJECT [OPTION]... TARGET...\n"
         "  or:  orva-transfer write --settings INI [OPTION]... TARGET...\n"
         "Write the seven values of the project file PROJECT, or those the window stored\n"
         "in its settings file INI (ORVA_MELOX.ini), into each TARGET demo project file:\n"
         "each value into its place, the MinSdk/Support items set by the build system,\n"
         "the demo's ../local.properties written (its other lines kept), and the file\n"
         "saved in the IDE's form (a file whose line ends are all LF stays LF).\n"
         "\n"
         "A TARGET that is a folder stands for every .lpi/.ctpr file under it, in sorted\n"
         "order; folders named backup, hidden folders and links to folders are left out.\n"
         "A source that holds none of the seven values is refused, and no TARGET is\n"
         "touched; the keys a source project has no place for are written empty, and\n"
         "named once on standard error. A TARGET that fails is reported with its error\n"
         "and the others are still written; the exit status is then 1, and a batch\n"
         "ends with a count.\n"
         "Options may stand anywhere, before or between the targets; \"--\" ends them.\n"
         "\n" +
         OptionLines(kWriteOptions, 24);
}

// The two forms follow the operand count in ResaveCommand: one name is both source and
// destination, two names are source and OUT. The "--" rule matters for a name such as "-new.lpi",
// which would otherwise be read as an option.
std::string ResaveUsage() {
  return "Usage: orva-transfer resave FILE [OUT]\n"
         "Load the project file FILE and save it again in the IDE's own form, to OUT, or\n"
         "over FILE when OUT is not given; a file whose line ends are all LF is saved\n"
         "with LF. An OUT that begins with \"-\" follows \"--\".\n"
         "\n" +
         OptionLines(kResaveOptions, 17);
}

}  // namespace orva::cli
