#include "commands.h"

namespace orva::cli {

const char kUsage[] =
    "Usage: orva-transfer COMMAND [ARGS]\n"
    "\n"
    "Commands:\n"
    "  resave FILE [OUT]   load a project file and save it in the IDE's own form\n"
    "                      (to OUT, or over FILE when OUT is not given)\n"
    "  --help              show this text\n";

}  // namespace orva::cli
