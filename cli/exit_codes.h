// The companion's exit codes, which scripts and batches test.
#pragma once

namespace orva::cli {

// Plain (not scoped) so that main and the commands can return them as the int exit code.
enum ExitCode : int {
  kExitSuccess = 0,
  kExitFailure = 1,  // the command failed and said why on standard error
  kExitUsage = 2,    // the command line was not understood; nothing was done
  // write --check: 0 when every target is up to date, 1 when any would change, and this when
  // any could not be checked (so the answer is not known), whatever the others found.
  kExitWouldChange = 1,
  kExitNotChecked = 3,
};

}  // namespace orva::cli
