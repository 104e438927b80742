#include "commands.h"

namespace orva::cli {

// Each text fits 80 columns.

const char kUsage[] =
    "Usage: orva-transfer COMMAND [ARGUMENT]...\n"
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
    "                 (a folder stands for every project file under it)\n"
    "  resave FILE [OUT]\n"
    "                 load a project file and save it in the IDE's own form, to OUT\n"
    "                 or over FILE\n"
    "\n"
    "Options:\n"
    "  -h, --help     display this help and exit\n"
    "  -V, --version  output version information and exit\n"
    "\n"
    "'orva-transfer COMMAND --help' describes one COMMAND and its options.\n"
    "Exit status: 0 on success, 1 when a file could not be read or written (for\n"
    "write: when any TARGET failed), 2 when the command line is wrong.\n";

const char kReadUsage[] =
    "Usage: orva-transfer read [--json] PROJECT\n"
    "Print the seven values the project file PROJECT holds, one Key=Value line\n"
    "each, in table order; a place the file lacks gives an empty value. In these\n"
    "lines a line feed shows as \\n, a carriage return as \\r and a backslash as \\\\.\n"
    "\n"
    "      --json     print one JSON object with the exact values instead (bytes\n"
    "                   that are not UTF-8 become U+FFFD, with a warning)\n"
    "  -h, --help     display this help and exit\n";

const char kWriteUsage[] =
    "Usage: orva-transfer write --from PROJECT [OPTION]... TARGET...\n"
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
    "touched. A TARGET that fails is reported with its error and the others are\n"
    "still written; the exit status is then 1, and a batch ends with a count.\n"
    "Options may stand anywhere, before or between the targets; \"--\" ends them.\n"
    "\n"
    "      --from PROJECT    take the values from the project file PROJECT\n"
    "      --settings INI    take the values the window stored in INI\n"
    "      --dry-run         write nothing; show for each TARGET the values that\n"
    "                          would change (old -> new), the MinSdk/Support items,\n"
    "                          the local.properties lines that would go (-) or\n"
    "                          come (+), and the backups; a TARGET the write would\n"
    "                          fail on is reported with its error; more than one\n"
    "                          TARGET ends with a count\n"
    "      --verbose         print a line for each TARGET written (or unchanged:\n"
    "                          a file that would not change is left alone)\n"
    "  -b, --backup[=CONTROL]\n"
    "                        before a file is replaced (the project file, and\n"
    "                          local.properties when it exists), keep its old\n"
    "                          bytes beside it, as cp does: CONTROL none/off,\n"
    "                          numbered/t (FILE.~N~), existing/nil (numbered if\n"
    "                          FILE has numbered backups, else simple),\n"
    "                          simple/never (FILE~); without CONTROL from\n"
    "                          $VERSION_CONTROL, else existing\n"
    "  -S, --suffix=SUFFIX   the suffix of simple backups (else\n"
    "                          $SIMPLE_BACKUP_SUFFIX, else ~); asks for backups\n"
    "  -h, --help            display this help and exit\n";

const char kResaveUsage[] =
    "Usage: orva-transfer resave FILE [OUT]\n"
    "Load the project file FILE and save it again in the IDE's own form, to OUT, or\n"
    "over FILE when OUT is not given; a file whose line ends are all LF is saved\n"
    "with LF. An OUT that begins with \"-\" follows \"--\".\n"
    "\n"
    "  -h, --help     display this help and exit\n";

}  // namespace orva::cli
