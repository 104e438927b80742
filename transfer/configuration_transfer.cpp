#include "configuration_transfer.h"

#include "configuration_places.h"
#include "platform/file_system.h"
#include "sdk_location_file.h"
#include "writable_values.h"
#include "xml_reader.h"
#include "xml_writer.h"

namespace orva {

bool ReadConfiguration(const std::string& file_name, ConfigurationTable& table) {
  if (!platform::IsExistingFile(file_name)) return false;
  // A failing load throws before the table is touched, so it keeps its old values.
  xml::Document document = xml::Load(file_name);
  TakeConfiguration(document, table);
  return true;
}

bool WriteConfiguration(const std::string& file_name, const ConfigurationTable& table) {
  // Before any file is touched: a value the saved demo could not load again stops the write.
  CheckWritableValues(table);
  if (!platform::IsExistingFile(file_name)) return false;
  xml::Document document = xml::Load(file_name);
  PutConfiguration(document, table);
  // The saved form is written out in full before local.properties changes, so a save that must
  // fail fails first; a failing local.properties drops the staged save and the project file
  // keeps its old content. Only the final move of the new project file comes after it.
  xml::StagedSave save = xml::Stage(document, file_name);
  WriteSdkLocationFile(file_name, table.Value(kSdkPathRow), table.Value(kNdkPathRow));
  save.Commit();
  return true;
}

}  // namespace orva
