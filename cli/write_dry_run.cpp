#include "write_dry_run.h"

#include <string_view>
#include <vector>

#include "configuration_places.h"
#include "printed_name.h"
#include "value_text.h"
#include "write_plan.h"

namespace orva::cli {
namespace {

void ShowChange(TextStream& out, std::string_view key, const PlaceValue& before,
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

// The bytes of a line from an existing file, for the terminal: each control character but tab
// shows as ^ and a letter (^[ for escape, ^? for DEL), as cat -v shows them, so that no byte of
// the file can move the cursor or start a terminal command.
std::string ShownLine(std::string_view line) {
  std::string shown;
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
      shown += '^';
      shown += static_cast<char>(byte ^ 0x40);
    } else {
      shown += c;
    }
  }
  return shown;
}

// Each line of `text` (which may span several, ended by LF, CR or CR LF) on a line of its own
// after `mark`.
void ShowLines(TextStream& out, std::string_view mark, std::string_view text) {
  while (true) {
    const std::size_t end = text.find_first_of("\r\n");
    out << mark << ShownLine(text.substr(0, end)) << '\n';
    if (end == std::string_view::npos) return;
    const bool pair = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
    text.remove_prefix(end + (pair ? 2 : 1));
  }
}

// What the write does to the project file, in the words of the report.
std::string_view ProjectFileState(SavedChange change) {
  switch (change) {
    case SavedChange::kUnchanged:
      return "unchanged";
    case SavedChange::kLineEndsOnly:
      return "would change only in its line ends (to CR LF)";
    case SavedChange::kChanged:
      break;
  }
  return "would change";
}

// A file an earlier demo of the same run replaces, which the write then leaves alone.
constexpr std::string_view kWrittenBefore = "written above for an earlier target, left alone";

}  // namespace

DryRunOutcome OutcomeOf(const WritePlan& plan) {
  return plan.ChangesNothing() ? DryRunOutcome::kUnchanged : DryRunOutcome::kWouldChange;
}

void PrintDryRun(const DemoFiles& demo, const ConfigurationTable& table, const WritePlan& plan,
                 TextStream& out) {
  const SdkLocationMerge& local = plan.Properties();
  const properties::MergedFile& properties = local.merged;

  const std::string& shown_name = demo.project_shown;
  out << PrintedName(shown_name) << '\n';
  bool any_row_shown = false;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    const PlaceValue& old_value = plan.before.rows[EntryIndex(row)];
    const PlaceValue& new_value = plan.after.rows[EntryIndex(row)];
    if (new_value.found && old_value.found && old_value.value == new_value.value) continue;
    ShowChange(out, table.Key(row), old_value, new_value);
    any_row_shown = true;
  }
  if (!any_row_shown) out << "  the seven values: unchanged\n";
  ShowChange(out, kMinSdkPlace.name, plan.before.min_sdk, plan.after.min_sdk);
  ShowChange(out, kSupportPlace.name, plan.before.support, plan.after.support);
  out << "  project file: "
      << (plan.project_written_before ? kWrittenBefore : ProjectFileState(plan.project_change))
      << '\n';

  // The lines as the file will hold them: their values are escaped already and the values were
  // checked to hold no other control character, so each shows on one line as it is. Of an
  // existing file, the lines that go are marked "-", those that come "+".
  // Named from the demo's name as shown above, without the ".." the written name holds.
  out << "  local.properties: " << PrintedName(demo.properties_name) << " (";
  if (plan.properties_written_before) {
    out << kWrittenBefore << ")\n";
  } else if (!local.exists) {
    out << "new file)\n";
    for (const properties::LineChange& line : properties.changes) {
      out << "    " << line.new_text << '\n';
    }
  } else {
    out << (properties.content == local.old_bytes ? "exists, unchanged" : "exists, would change");
    if (properties.kept_lines > 0) {
      out << ", " << properties.kept_lines
          << (properties.kept_lines == 1 ? " other line kept" : " other lines kept");
    }
    out << ")\n";
    for (const properties::LineChange& line : properties.changes) {
      switch (line.kind) {
        case properties::LineChange::Kind::kUnchanged:
          ShowLines(out, "    ", line.old_text);
          break;
        case properties::LineChange::Kind::kReplaced:
          ShowLines(out, "  - ", line.old_text);
          out << "  + " << line.new_text << '\n';
          break;
        case properties::LineChange::Kind::kRemoved:
          ShowLines(out, "  - ", line.old_text);
          break;
        case properties::LineChange::Kind::kAdded:
          out << "  + " << line.new_text << '\n';
          break;
      }
    }
  }
  // Each backup is named from its file's name as shown above.
  for (const PlannedBackup& backup : plan.backups) {
    out << "  backup: " << PrintedName(backup.ShownName()) << '\n';
  }
}

}  // namespace orva::cli
