#include "configuration_transfer.h"

#include <optional>

#include "configuration_places.h"
#include "errors.h"
#include "platform/folder.h"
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

bool WriteConfiguration(const std::string& file_name, const ConfigurationTable& table) {
  const std::optional<DemoFiles> demo = DemoToWrite(file_name, table);
  if (!demo) return false;
  WriteConfiguration(*demo, table);
  return true;
}

bool WriteConfiguration(const DemoFiles& demo, const ConfigurationTable& table,
                        const WriteRules& rules, WriteRun* run) {
  WritePlan plan = PlanWrite(demo, table, PlanUse::kWrite, rules, run);
  return CarryOut(plan, run);
}

}  // namespace orva
