// The companion's exit codes, which scripts and batches test.
#pragma once

namespace orva::cli {

// Plain (not scoped) so that main and the commands can return them as the int exit code.
enum ExitCode : int {
  kExitSuccess = 0,
  kExitFailure = 1,  // the command failed and said why on standard error
  kExitUsage = 2,    // the command line was not understood; nothing was done
};

}  // namespace orva::cli
