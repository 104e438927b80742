/*
 * Rehearses a write in memory and reports the outcome. The document is loaded, its values are
 * noted, the table is put in, and the values are noted again, so the report compares two snapshots
 * of one document. Saving to a string and probing both target files come before the first output,
 * so an error from them leaves no half-shown demo. Only then are the values, the project file and
 * local.properties described.
 */
#include "write_dry_run.h"

#include <array>
#include <stdexcept>
#include <string_view>

#include "configuration_places.h"
#include "errors.h"
#include "platform/file_system.h"
#include "platform/write_probe.h"
#include "sdk_location_file.h"
#include "value_text.h"
#include "writable_values.h"
#include "xml_reader.h"
#include "xml_writer.h"

namespace orva::cli {
namespace {

// `found` tells a place that is missing from one that holds an empty value.
struct PlaceValue {
  bool found = false;
  std::string value;
};

// The values of every place the write touches, as a document holds them at one moment.
struct PlaceValues {
  std::array<PlaceValue, kRowPlaces.size()> rows;
  PlaceValue min_sdk;
  PlaceValue support;
};

// The text is copied into a string of its own, so a snapshot keeps the old value when the document
// changes later.
PlaceValue ValueAt(const xml::Document& document, const ConfigurationPlace& place) {
  if (xml::Attribute attribute = FindPlace(document, place)) {
    return {true, std::string(attribute.Value())};
  }
  return {};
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

// What the document holds after the change decides first: a place still missing then is reported
// as left out. Otherwise a value that was absent before shows as (none) -> "21", and a differing
// one as "19" -> "21".
void ShowChange(std::ostream& out, std::string_view key, const PlaceValue& before,
                const PlaceValue& after) {
  out << "  " << key << ": ";
  if (!after.found) {
    out << "not in this file, left out\n";
  } else if (before.found && before.value == after.value) {
    out << QuotedText(after.value) << " (unchanged)\n";
  } else {
    out << (before.found ? QuotedText(before.value) : "(none)") << " -> " << QuotedText(after.value)
        << '\n';
  }
}

// `reason` is filled only when an existing file cannot be read; the caller adds it after the
// returned state.
std::string_view PropertiesState(const std::string& path, const std::string& content,
                                 std::string& reason) {
  if (!platform::IsExistingFile(path)) return "new file";
  std::string bytes;
  if (platform::ErrorCode code = platform::ReadWholeFile(path, bytes)) {
    reason = platform::ErrorText(code);
    return "exists, cannot be read to compare";
  }
  return bytes == content ? "exists, unchanged" : "exists, would change";
}

}  // namespace

bool ShowDryRun(const std::string& shown_name, const std::string& file_name,
                const ConfigurationTable& table, std::ostream& out) {
  // The write's own checks in its own order, with its own errors: the values, loading, the saved
  // form and the project file, then local.properties.
  CheckWritableValues(table);
  if (!platform::IsExistingFile(file_name)) return false;
  xml::Document document = xml::Load(file_name);
  // Must be taken before PutConfiguration, which changes this same document.
  const PlaceValues before = ValuesOf(document);
  PutConfiguration(document, table);
  const PlaceValues after = ValuesOf(document);
  const SdkLocationFile properties =
      SdkLocationFileFor(file_name, table.Value(kSdkPathRow), table.Value(kNdkPathRow));

  std::string saved;
  try {
    saved = xml::SaveToString(document);
  } catch (const std::length_error&) {
    // A document too long for a string is reported as a failure to create the project file.
    throw FileCreateError(file_name, "File too large");
  }
  if (platform::ErrorCode code = platform::ProbeReplaceFile(file_name)) {
    throw FileCreateError(file_name, platform::ErrorText(code));
  }
  if (platform::ErrorCode code = platform::ProbeReplaceFile(properties.path)) {
    throw SdkLocationFileError(code);
  }

  out << shown_name << '\n';
  bool any_row_shown = false;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const PlaceValue& old_value = before.rows[EntryIndex(row)];
    const PlaceValue& new_value = after.rows[EntryIndex(row)];
    // Rows that keep their value are skipped; a row whose place is missing after the change is
    // still shown.
    if (new_value.found && old_value.found && old_value.value == new_value.value) continue;
    ShowChange(out, table.Key(row), old_value, new_value);
    any_row_shown = true;
  }
  if (!any_row_shown) out << "  the seven values: unchanged\n";
  ShowChange(out, kMinSdkPlace.name, before.min_sdk, after.min_sdk);
  ShowChange(out, kSupportPlace.name, before.support, after.support);

  std::string old_bytes;
  // This compares whole files, not values: a file laid out differently from the saved form would
  // change even when every value stays. A failed read also counts as a change.
  const bool same = platform::ReadWholeFile(file_name, old_bytes) == 0 && old_bytes == saved;
  out << "  project file: " << (same ? "unchanged" : "would change") << '\n';

  std::string reason;
  out << "  local.properties: " << properties.path << " ("
      << PropertiesState(properties.path, properties.content, reason);
  if (!reason.empty()) out << ": " << reason;
  out << ")\n";
  // The lines as the file will hold them: their values are escaped already and the values were
  // checked to hold no other control character, so each shows on one line as it is.
  std::string_view lines = properties.content;
  // Cuts at each CR LF and steps over both characters. Text after the last one is shown too: with
  // no match, substr takes the rest and the view becomes empty, which ends the loop.
  while (!lines.empty()) {
    std::size_t end = lines.find("\r\n");
    out << "    " << lines.substr(0, end) << '\n';
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 2);
  }
  return true;
}

}  // namespace orva::cli
