// The dry run's JSON Lines (write --dry-run --json): one object per target as it is met, then one
// summary object. Their fields are documented in orva-transfer(1) and keep their names.
#pragma once

#include <string>
#include <string_view>

#include "configuration_table.h"
#include "demo_files.h"
#include "write_plan.h"

namespace orva::cli {

// The record of a target the dry run could check, from its shown plan: "record": "target", its
// name as given or found, "outcome" "would_change" or "unchanged", each of the seven keys and the
// two items with their place and their values before and after, the project file, the lines of
// local.properties that change, go or come, and the backups. One line, ended by '\n'.
std::string TargetRecord(const DemoFiles& demo, const ConfigurationTable& table,
                         const WritePlan& plan);

// The record of a target that could not be checked: "outcome": "refused" and the error's text.
std::string RefusedRecord(std::string_view name, std::string_view error);

// The last line: how many targets were met, and how many of them would change, are unchanged and
// were refused.
struct DryRunCounts {
  int targets = 0;
  int would_change = 0;
  int unchanged = 0;
  int refused = 0;
};
std::string SummaryRecord(const DryRunCounts& counts);

}  // namespace orva::cli
