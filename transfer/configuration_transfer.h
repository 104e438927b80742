// The two transfers: reading a configuration from a project file into the table, and writing
// the table into a demo project (its project file and its local.properties).
#pragma once

#include <optional>
#include <string>

#include "configuration_places.h"
#include "configuration_table.h"
#include "demo_files.h"
#include "write_plan.h"

namespace orva {

// Fills `table` from the project file `file_name`. Does nothing (and returns false) for an
// empty name or a name that is not an existing file. Throws the load's errors; the table is
// cleared only after a successful load, and each row whose place is found gets its value.
bool ReadConfiguration(const std::string& file_name, ConfigurationTable& table);

// The same for a file named as the source of the companion's read or write, and which of the
// seven places it holds (nothing for a name that is not an existing file). A file that holds
// none of them throws NoPlacesError, with the table untouched: taken, it would blank every demo.
std::optional<HeldPlaces> ReadSourceConfiguration(const std::string& file_name,
                                                  ConfigurationTable& table);

// Writes `table` into the demo project file `file_name`: the seven values and the MinSdk/Support
// items, then the demo's local.properties, then the saved project file. First the values are
// checked: one that a project file cannot hold throws UnwritableValueError and no file is
// touched. Otherwise does nothing (and returns false) for an empty name or a name that is not an
// existing file. Throws the errors of loading, of the local.properties file and of saving.
bool WriteConfiguration(const std::string& file_name, const ConfigurationTable& table);

// The same into the files of `demo` (see demo_files.h) by `rules`, as part of `run` when given;
// the project file must be there: a missing one is a load error. It carries out the plan
// PlanWrite makes (write_plan.h), which the dry run shows. True when a file was replaced (false:
// WriteRules::keep_unchanged left both alone).
bool WriteConfiguration(const DemoFiles& demo, const ConfigurationTable& table,
                        const WriteRules& rules = {}, WriteRun* run = nullptr);

}  // namespace orva
