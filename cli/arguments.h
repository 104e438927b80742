// The companion's command line as UTF-8, whatever the platform hands it over as.
#pragma once

#include "commands.h"

namespace orva::cli {

// The arguments after the program's own name, as UTF-8. Also sets the console up to show the
// UTF-8 that the commands write (Windows consoles otherwise read it in their own code page).
// An argument that has no UTF-8 form (a lone UTF-16 surrogate) is a UsageError.
Arguments ProgramArguments(int argc, char** argv);

}  // namespace orva::cli
