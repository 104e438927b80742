// What `write --dry-run` shows for one demo: the write's whole work done in memory, nothing
// written.
#pragma once

#include <string>
#include "text_stream.h"

#include "configuration_table.h"
#include "demo_files.h"
#include "write_plan.h"

namespace orva::cli {

// What a dry run found for one demo.
enum class DryRunOutcome {
  kUnchanged,    // the write would leave the project file and local.properties as they are
  kWouldChange,  // the write would change one of them, or create local.properties
};

// What the plan `plan`, made for PlanUse::kShow, finds.
DryRunOutcome OutcomeOf(const WritePlan& plan);

// Shows under the heading of the demo's name as the user gave it the plan `plan` of writing
// `table` into `demo`, made for PlanUse::kShow (which creates, changes and keeps open no file,
// and throws the error the real write would give, so a failure reads the same with or without
// the dry run): the values, the MinSdk/Support items, the project file, the lines of the demo's
// local.properties that would change, come or go, and the backups it would make.
void PrintDryRun(const DemoFiles& demo, const ConfigurationTable& table, const WritePlan& plan,
                 TextStream& out);

}  // namespace orva::cli
