#include "write_plan.h"

#include <string_view>

#include "platform/file_system.h"
#include "writable_values.h"
#include "xml_document.h"
#include "xml_reader.h"

namespace orva {
namespace {

PlaceValue ValueAt(const xml::Document& document, const ConfigurationPlace& place) {
  if (xml::Attribute attribute = FindPlace(document, place)) {
    return {true, std::string(attribute.Value())};
  }
  return {};
}

PlaceValue ValueOf(const xml::Attribute& attribute) {
  if (!attribute) return {};
  return {true, std::string(attribute.Value())};
}

// The values the write left at the places it wrote into.
PlaceValues ValuesAt(const WrittenPlaces& written) {
  PlaceValues values;
  for (std::size_t i = 0; i < values.rows.size(); ++i) values.rows[i] = ValueOf(written.rows[i]);
  values.min_sdk = ValueOf(written.min_sdk);
  values.support = ValueOf(written.support);
  return values;
}

PlaceValues ValuesOf(const xml::Document& document) {
  PlaceValues values;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    values.rows[EntryIndex(row)] = ValueAt(document, PlaceOfRow(row));
  }
  values.min_sdk = ValueAt(document, kMinSdkPlace);
  values.support = ValueAt(document, kSupportPlace);
  return values;
}

// `text` with every line end (LF, CR LF, a lone CR) as CR LF.
std::string WithCrLfLineEnds(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

SavedChange CompareWithOld(const std::string& old_bytes, const std::string& saved,
                           xml::LineBreak line_break) {
  if (old_bytes == saved) return SavedChange::kUnchanged;
  // Mixed line ends are saved as CR LF, which a diff shows as a change of every other line.
  if (line_break == xml::LineBreak::kCrLf && WithCrLfLineEnds(old_bytes) == saved) {
    return SavedChange::kLineEndsOnly;
  }
  return SavedChange::kChanged;
}

}  // namespace

bool WritePlan::ChangesNothing() const {
  const SdkLocationMerge& properties = Properties();
  return project_change == SavedChange::kUnchanged && properties.exists &&
         properties.merged.content == properties.old_bytes;
}

std::optional<DemoFiles> DemoToWrite(const std::string& file_name,
                                     const ConfigurationTable& table) {
  // Before any file is touched: a value the saved demo could not load again stops the write.
  CheckWritableValues(table);
  if (!platform::IsExistingFile(file_name)) return std::nullopt;
  return OpenDemoFiles(file_name);
}

WritePlan PlanWrite(const DemoFiles& demo, const ConfigurationTable& table, PlanUse use) {
  CheckWritableValues(table);
  // The dry run compares the saved form with the bytes it loaded, so the file is read once.
  std::string old_bytes;
  xml::Document document =
      xml::Load(demo.project, demo.project_name, use == PlanUse::kShow ? &old_bytes : nullptr);
  WritePlan plan;
  plan.before = ValuesOf(document);
  plan.after = ValuesAt(PutConfigurationAt(document, table));

  // The saved form is made in full, and local.properties checked, read and merged, before either
  // file changes, so that a save or a local.properties that must fail fails first; a failing
  // local.properties drops the staged save and the project file keeps its old content.
  const std::string_view sdk_path = table.Value(kSdkPathRow);
  const std::string_view ndk_path = table.Value(kNdkPathRow);
  if (use == PlanUse::kWrite) {
    plan.staged_project.emplace(xml::Stage(document, demo.project, demo.project_name));
    plan.staged_properties.emplace(demo.properties, demo.properties_name, sdk_path, ndk_path);
    return plan;
  }
  plan.saved = xml::SaveToStringFor(document, demo.project_name);
  xml::ProbeStage(demo.project, demo.project_name);
  plan.shown_properties =
      ProbeSdkLocationFile(demo.properties, demo.properties_name, sdk_path, ndk_path);
  plan.project_change = CompareWithOld(old_bytes, plan.saved, document.SavedLineBreak());
  return plan;
}

}  // namespace orva
