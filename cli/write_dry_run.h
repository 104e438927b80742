// What `write --dry-run` shows for one demo: the write's whole work done in memory, nothing
// written.
#pragma once

#include <ostream>
#include <string>

#include "configuration_table.h"
#include "demo_files.h"
#include "write_plan.h"

namespace orva::cli {

// What a dry run found for one demo.
enum class DryRunOutcome {
  kNotAFile,     // `file_name` is not an existing file; nothing was shown
  kUnchanged,    // the write would leave the project file and local.properties as they are
  kWouldChange,  // the write would change one of them, or create local.properties
};

// Shows under the heading `shown_name` (the demo's name as the user gave it) the plan of writing
// `table` into the demo project file `file_name` by `rules`, as part of `run`: the values, the
// MinSdk/Support items, the project file, the lines of the demo's local.properties that would
// change, come or go, and the backups it would make. Creates, changes and keeps open no file.
// Throws the error the real write would give when it would fail, so a failure reads the same
// with or without the dry run.
DryRunOutcome ShowDryRun(const std::string& shown_name, const std::string& file_name,
                         const ConfigurationTable& table, std::ostream& out,
                         const WriteRules& rules, WriteRun& run);
// The same for the files of `demo`, whose project file must be there.
DryRunOutcome ShowDryRun(const DemoFiles& demo, const ConfigurationTable& table, std::ostream& out,
                         const WriteRules& rules, WriteRun& run);

// The two halves of ShowDryRun, for a report in another form: what the shown plan `plan` finds,
// and the report of it, as ShowDryRun prints it for `demo`.
DryRunOutcome OutcomeOf(const WritePlan& plan);
void PrintDryRun(const DemoFiles& demo, const ConfigurationTable& table, const WritePlan& plan,
                 std::ostream& out);

}  // namespace orva::cli
