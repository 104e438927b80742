// What `write --dry-run` shows for one demo: the write's whole work done in memory, nothing
// written.
#pragma once

#include <ostream>
#include <string>

#include "configuration_table.h"

namespace orva::cli {

// Shows under the heading `shown_name` what writing `table` into the demo project file
// `file_name` would change: the values, the MinSdk/Support items, the project file and the
// demo's local.properties. Creates, changes and keeps open no file. Returns false (and shows
// nothing) when `file_name` is not an existing file; throws the error the real write would give
// when it would fail, so a failure reads the same with or without the dry run.
bool ShowDryRun(const std::string& shown_name, const std::string& file_name,
                const ConfigurationTable& table, std::ostream& out);

}  // namespace orva::cli
