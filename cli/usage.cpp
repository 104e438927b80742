/*
 * Holds the one help text that main and the commands print, on standard output when help was asked
 * for and on standard error after a wrong call.
 */
#include "commands.h"

namespace orva::cli {

// The declaration in commands.h gives this constant external linkage; without it a const at
// namespace scope would stay private to this file. The pieces join into one string with nothing
// between them, so each ends its line with its own \n. Backslashes are escaped once more for C++.
const char kUsage[] =
    "Usage: orva-transfer COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  resave FILE [OUT]   load a project file and save it in the IDE's own form\n"
    "                      (to OUT, or over FILE when OUT is not given)\n"
    "  read [--json] PROJECT\n"
    "                      print the seven values PROJECT holds, one Key=Value line each,\n"
    "                      in table order; a missing place gives an empty value. In these\n"
    "                      lines a line feed shows as \\n, a carriage return as \\r and a\n"
    "                      backslash as \\\\. With --json: one JSON object with the exact\n"
    "                      values (bytes that are not UTF-8 become U+FFFD, with a warning)\n"
    "  write --from PROJECT DEMO...\n"
    "                      write the seven values of PROJECT into each DEMO project file,\n"
    "                      set its MinSdk/Support items, write its ../local.properties and\n"
    "                      save it; a DEMO that fails is reported with its error and the\n"
    "                      others are still written (exit code 1 if any failed)\n"
    "  write --settings INI DEMO...\n"
    "                      the same, with the seven values the window stored in its\n"
    "                      settings file INI (ORVA_MELOX.ini); a file that holds none\n"
    "                      of them is refused and no DEMO is touched\n"
    "  --help              show this text\n";

}  // namespace orva::cli
