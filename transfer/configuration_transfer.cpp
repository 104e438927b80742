#include "configuration_transfer.h"

#include <optional>

#include "configuration_places.h"
#include "errors.h"
#include "platform/file_system.h"
#include "write_plan.h"
#include "xml_reader.h"

namespace orva {

bool ReadConfiguration(const std::string& file_name, ConfigurationTable& table) {
  if (!platform::IsExistingFile(file_name)) return false;
  // A failing load throws before the table is touched, so it keeps its old values.
  xml::Document document = xml::Load(file_name);
  TakeConfiguration(document, table);
  return true;
}

std::optional<HeldPlaces> ReadSourceConfiguration(const std::string& file_name,
                                                  ConfigurationTable& table) {
  if (!platform::IsExistingFile(file_name)) return std::nullopt;
  xml::Document document = xml::Load(file_name);
  const HeldPlaces held = FindHeldPlaces(document);
  if (!held.Any()) throw NoPlacesError();
  TakeConfiguration(document, table);
  return held;
}

bool WriteConfiguration(const std::string& file_name, const ConfigurationTable& table,
                        const BeforeReplace& before_replace) {
  const std::optional<DemoFiles> demo = DemoToWrite(file_name, table);
  if (!demo) return false;
  WriteConfiguration(*demo, table, before_replace);
  return true;
}

void WriteConfiguration(const DemoFiles& demo, const ConfigurationTable& table,
                        const BeforeReplace& before_replace) {
  WritePlan plan = PlanWrite(demo, table, PlanUse::kWrite);
  // Only the final moves come after every check: local.properties first, then the project file.
  if (before_replace) {
    before_replace(demo.project, demo.project_name);
    if (plan.staged_properties->ReplacesFile()) {
      before_replace(demo.properties, demo.properties_name);
    }
  }
  plan.staged_properties->Commit();
  plan.staged_project->Commit();
}

}  // namespace orva
