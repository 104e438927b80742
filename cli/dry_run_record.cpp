/*
 * Renders a plan, a refusal or the final counts as one line of JSON each. TargetRecord puts its
 * line together from parts (the places before and after, the project file, local.properties, the
 * backups), each built as its own JSON text and nested with Json. What would change is read from
 * the WritePlan, not worked out here. A file the plan marks as written before gets a short record,
 * with null in place of its details.
 */
#include "dry_run_record.h"

#include <optional>

#include "configuration_places.h"
#include "json_lines.h"
#include "properties_lines.h"

namespace orva::cli {
namespace {

// A place that is found but empty gives "", which stays apart from the null of no place. The view
// points into `value`, which must outlive it.
std::optional<std::string_view> ValueOrNone(const PlaceValue& value) {
  if (!value.found) return std::nullopt;
  return std::string_view(value.value);
}

// A key or item: whether the write has a place for it, and the value there before and after
// (null where there is none).
std::string PlaceRecord(const PlaceValue& before, const PlaceValue& after) {
  return json::Object()
      .Bool("place", after.found)
      .TextOrNull("before", ValueOrNone(before))
      .TextOrNull("after", ValueOrNone(after))
      .Done();
}

std::string_view LineEndName(std::string_view line_end) { return line_end == "\n" ? "lf" : "crlf"; }

// The line ends the saved project file has: the writer ends every line alike.
std::optional<std::string_view> SavedLineEnds(const std::string& saved) {
  // Only the first line end is looked at: "a\r\n" gives crlf, "a\n" gives lf, and text without one
  // gives null. The `end > 0` check keeps a newline at the very start from reading before the
  // text.
  const std::size_t end = saved.find('\n');
  if (end == std::string::npos) return std::nullopt;
  return end > 0 && saved[end - 1] == '\r' ? "crlf" : "lf";
}

std::string ProjectFileRecord(const WritePlan& plan) {
  json::Object project;
  // Returns before `plan.saved` is looked at; line_ends is still written, as null, so both forms
  // have the same fields.
  if (plan.project_written_before) {
    return project.Text("state", "written_before").Null("line_ends").Done();
  }
  std::string_view state = "would_change";
  if (plan.project_change == SavedChange::kUnchanged) state = "unchanged";
  if (plan.project_change == SavedChange::kLineEndsOnly) state = "line_ends_only";
  return project.Text("state", state).TextOrNull("line_ends", SavedLineEnds(plan.saved)).Done();
}

std::string_view ChangeName(properties::LineChange::Kind kind) {
  switch (kind) {
    case properties::LineChange::Kind::kReplaced:
      return "replaced";
    case properties::LineChange::Kind::kRemoved:
      return "removed";
    case properties::LineChange::Kind::kAdded:
      return "added";
    case properties::LineChange::Kind::kUnchanged:
      break;
  }
  // Reached for kUnchanged, whose lines PropertiesRecord skips before it asks for a name.
  return "unchanged";
}

std::string PropertiesRecord(const DemoFiles& demo, const WritePlan& plan) {
  json::Object record;
  record.Text("name", demo.properties_name);
  // Same fields as the full record below, so a reader finds each of them in either form.
  if (plan.properties_written_before) {
    return record.Text("state", "written_before")
        .Null("kept_lines")
        .Null("line_ends")
        .Json("lines", "[]")
        .Done();
  }
  const SdkLocationMerge& local = plan.Properties();
  const properties::MergedFile& merged = local.merged;
  std::string_view state = "new";
  // An existing file is compared byte for byte with the merged content, so a difference in line
  // ends alone also counts as would_change; there is no line_ends_only state here.
  if (local.exists) state = merged.content == local.old_bytes ? "unchanged" : "would_change";
  // Only the lines that change, go or come; the sdk.dir and ndk.dir lines that stay are left out.
  json::Array lines;
  for (const properties::LineChange& line : merged.changes) {
    if (line.kind == properties::LineChange::Kind::kUnchanged) continue;
    json::Object change;
    change.Text("change", ChangeName(line.kind));
    // An added line has no old text and a removed one no new text; these are null rather than "".
    // A replaced line carries both.
    change.TextOrNull("old", line.kind == properties::LineChange::Kind::kAdded
                                 ? std::nullopt
                                 : std::optional<std::string_view>(line.old_text));
    change.TextOrNull("new", line.kind == properties::LineChange::Kind::kRemoved
                                 ? std::nullopt
                                 : std::optional<std::string_view>(line.new_text));
    lines.Add(change.Done());
  }
  const std::string_view old_bytes = local.exists ? std::string_view(local.old_bytes) : "";
  return record.Text("state", state)
      .Number("kept_lines", static_cast<std::int64_t>(merged.kept_lines))
      .Text("line_ends", LineEndName(properties::LineEndOf(old_bytes)))
      .Json("lines", lines.Done())
      .Done();
}

}  // namespace

std::string TargetRecord(const DemoFiles& demo, const ConfigurationTable& table,
                         const WritePlan& plan) {
  json::Object keys;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    keys.Json(table.Key(row),
              PlaceRecord(plan.before.rows[EntryIndex(row)], plan.after.rows[EntryIndex(row)]));
  }
  const std::string items =
      json::Object()
          .Json(kMinSdkPlace.name, PlaceRecord(plan.before.min_sdk, plan.after.min_sdk))
          .Json(kSupportPlace.name, PlaceRecord(plan.before.support, plan.after.support))
          .Done();
  // The plan makes the project file's backup first, then local.properties'.
  json::Array backups;
  for (std::size_t i = 0; i < plan.backups.size(); ++i) {
    // Only the first backup can be the project file's, and only when the plan replaces that file.
    // With replaces_project true, two backups are labelled project_file and local_properties; with
    // it false, backup 0 is already local_properties.
    const bool of_project = i == 0 && plan.replaces_project;
    backups.Add(json::Object()
                    .Text("of", of_project ? "project_file" : "local_properties")
                    .Text("name", plan.backups[i].ShownName())
                    .Done());
  }
  return json::Object()
             .Text("record", "target")
             .Text("name", demo.project_shown)
             .Text("outcome", plan.ChangesNothing() ? "unchanged" : "would_change")
             .Json("keys", keys.Done())
             .Json("items", items)
             .Json("project_file", ProjectFileRecord(plan))
             .Json("local_properties", PropertiesRecord(demo, plan))
             .Json("backups", backups.Done())
             .Done() +
         '\n';
}

// Shares "record": "target" with TargetRecord, so "outcome" is what tells them apart; the keys,
// items and file parts are absent here.
std::string RefusedRecord(std::string_view name, std::string_view error) {
  return json::Object()
             .Text("record", "target")
             .Text("name", name)
             .Text("outcome", "refused")
             .Text("error", error)
             .Done() +
         '\n';
}

std::string SummaryRecord(const DryRunCounts& counts) {
  return json::Object()
             .Text("record", "summary")
             .Number("targets", counts.targets)
             .Number("would_change", counts.would_change)
             .Number("unchanged", counts.unchanged)
             .Number("refused", counts.refused)
             .Done() +
         '\n';
}

}  // namespace orva::cli
