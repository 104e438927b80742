#include "write_plan.h"

#include <string_view>

#include "errors.h"
#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/folder_listing.h"
#include "platform/path_rules.h"
#include "platform/staged_file.h"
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
                           xml::LineBreak line_break, PlanUse use) {
  if (old_bytes == saved) return SavedChange::kUnchanged;
  // Only a shown plan tells a change of line ends apart; a write needs no second copy for it.
  if (use == PlanUse::kWrite) return SavedChange::kChanged;
  // Mixed line ends are saved as CR LF, which a diff shows as a change of every other line.
  if (line_break == xml::LineBreak::kCrLf && WithCrLfLineEnds(old_bytes) == saved) {
    return SavedChange::kLineEndsOnly;
  }
  return SavedChange::kChanged;
}

}  // namespace

bool WritePlan::ChangesNothing() const {
  const SdkLocationMerge& properties = Properties();
  const bool project_same = !replaces_project || project_change == SavedChange::kUnchanged;
  const bool properties_same =
      properties_written_before ||
      (properties.exists && properties.merged.content == properties.old_bytes);
  return project_same && properties_same;
}

bool WriteRun::Replaced(const std::string& key) const {
  std::lock_guard<std::mutex> hold(lock_);
  return replaced_.count(key) != 0;
}

void WriteRun::MarkReplaced(const std::string& key) {
  std::lock_guard<std::mutex> hold(lock_);
  replaced_.insert(key);
}

platform::ErrorCode WriteRun::WithNames(
    const platform::Folder& folder, const std::string& key,
    const std::function<void(const std::vector<std::string>&)>& use) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (auto found = folder_names_.find(key); found != folder_names_.end()) {
      use(found->second);
      return 0;
    }
  }
  // Listed without the lock, so that other threads go on meanwhile; where two threads list one
  // folder at once, the first listing kept is used by both.
  std::vector<platform::FolderEntry> entries;
  if (platform::ErrorCode code = platform::ListFolder(folder, entries)) return code;
  std::vector<std::string> listed;
  listed.reserve(entries.size());
  for (platform::FolderEntry& entry : entries) listed.push_back(std::move(entry.name));
  std::lock_guard<std::mutex> hold(lock_);
  use(folder_names_.emplace(key, std::move(listed)).first->second);
  return 0;
}

void WriteRun::AddName(const std::string& folder_key, const std::string& name) {
  std::lock_guard<std::mutex> hold(lock_);
  auto found = folder_names_.find(folder_key);
  if (found != folder_names_.end()) found->second.push_back(name);
}

namespace {

// The file `file` stands for by the one rule for links (see platform::ResolveOwnLinks); `error`
// makes the error that names it.
template <typename Error>
platform::FileAt Resolved(const platform::FileAt& file, const platform::Folder& tree,
                          Error&& error) {
  platform::FileAt resolved;
  if (platform::ErrorCode code = platform::ResolveOwnLinks(file, tree, resolved)) error(code);
  return resolved;
}

std::string FolderKey(const platform::Folder& folder) {
  std::string identity;
  if (folder.Identity(identity) != 0) identity = "name:" + folder.Name();
  return identity;
}

// The file's key in a WriteRun: its folder and its name there.
std::string FileKey(const platform::FileAt& file) {
  return FolderKey(file.folder) + "/" + file.name;
}

// Where a backup's name follows in messages: the folder part of the file's name, or, where a link
// led to another file (also one a walk took in place of its link), that file's folder's name.
std::string BackupFolderName(const platform::FileAt& given, const platform::FileAt& resolved,
                             const std::string& file_name) {
  const std::string folder = path_rules::FolderWithSeparator(file_name);
  if (file_name.compare(folder.size(), std::string::npos, resolved.name) == 0 &&
      resolved.name == given.name && FolderKey(resolved.folder) == FolderKey(given.folder)) {
    return folder;
  }
  return platform::JoinName(resolved.folder.Name(), "");
}

// Names the backup of `file` (resolved from `given`) and, for a write, makes it complete.
PlannedBackup PlanBackup(const WriteRules& rules, WriteRun& run, const platform::FileAt& given,
                         const platform::FileAt& file, const std::string& message_name,
                         const std::string& shown_name, PlanUse use) {
  PlannedBackup backup;
  backup.file = file;
  backup.folder_key = FolderKey(file.folder);
  backup.message_folder = BackupFolderName(given, file, message_name);
  backup.shown_folder = BackupFolderName(given, file, shown_name);
  BackupName chosen;
  auto choose = [&](const std::vector<std::string>& names) {
    chosen = ChooseBackupName(rules.backups, file.name, names);
  };
  if (rules.backups.control == BackupControl::kSimple) {
    choose({});
  } else if (platform::ErrorCode code = run.WithNames(file.folder, backup.folder_key, choose)) {
    // Without the folder's names the next number is not known.
    throw BackupFileError(backup.message_folder + file.name + ".~N~",
                          "the folder cannot be listed: " + platform::ErrorText(code));
  }
  backup.name = chosen.name;
  backup.numbered = chosen.numbered;
  // Every refusal of the copy or of its place comes now, before any backup takes its name.
  if (platform::ErrorCode code = platform::ProbeKeepCopy(file, backup.name)) {
    throw BackupFileError(backup.MessageName(), platform::ErrorText(code));
  }
  if (use == PlanUse::kWrite) {
    backup.copy.emplace();
    if (platform::ErrorCode code = backup.copy->Make(file)) {
      throw BackupFileError(backup.MessageName(), platform::ErrorText(code));
    }
  } else {
    // Two shown backups in one folder never share a name, as two made ones cannot.
    run.AddName(backup.folder_key, backup.name);
  }
  return backup;
}

}  // namespace

std::optional<DemoFiles> DemoToWrite(const std::string& file_name, const ConfigurationTable& table,
                                     const std::string& shown_name) {
  // Before any file is touched: a value the saved demo could not load again stops the write.
  CheckWritableValues(table);
  if (!platform::IsExistingFile(file_name)) return std::nullopt;
  return OpenDemoFiles(file_name, shown_name);
}

bool FindFileKeys(const DemoFiles& demo, std::vector<std::string>& keys) {
  keys.clear();
  for (const platform::FileAt* file : {&demo.project, &demo.properties}) {
    platform::FileAt resolved;
    if (platform::ResolveOwnLinks(*file, demo.tree, resolved) != 0) return false;
    keys.push_back(FileKey(resolved));
    std::string identity;
    if (platform::FileIdentity(resolved, identity) == 0 && !identity.empty()) {
      keys.push_back("identity:" + identity);
    } else if (file == &demo.project) {
      return false;  // the project file must be there to be written
    }
  }
  return true;
}

WritePlan PlanWrite(const DemoFiles& demo, const ConfigurationTable& table, PlanUse use,
                    const WriteRules& rules, WriteRun* run) {
  CheckWritableValues(table);
  WriteRun own_run;
  WriteRun& this_run = run != nullptr ? *run : own_run;
  WritePlan plan;

  // The one rule for links, at the project file as at every other file the plan touches.
  const platform::FileAt project = Resolved(demo.project, demo.tree, [&](platform::ErrorCode code) {
    throw FileOpenError(demo.project_name, platform::ErrorText(code));
  });
  plan.project_key = FileKey(project);
  // The shown plan, and a write that keeps unchanged files, compare the saved form with the
  // bytes loaded, so the file is read once.
  const bool compare = use == PlanUse::kShow || rules.keep_unchanged;
  std::string old_bytes;
  xml::Document document = xml::Load(project, demo.project_name, compare ? &old_bytes : nullptr);
  plan.before = ValuesOf(document);
  plan.after = ValuesAt(PutConfigurationAt(document, table));

  // The saved form is made in full, and local.properties checked, read and merged, before either
  // file changes, so that a save or a local.properties that must fail fails first; a failing
  // local.properties drops the staged save and the project file keeps its old content.
  if (this_run.Replaced(plan.project_key)) {
    plan.replaces_project = false;
    plan.project_written_before = true;
  } else {
    if (compare) {
      plan.saved = xml::SaveToStringFor(document, demo.project_name);
      plan.project_change = CompareWithOld(old_bytes, plan.saved, document.SavedLineBreak(), use);
      plan.replaces_project =
          !(rules.keep_unchanged && plan.project_change == SavedChange::kUnchanged);
    }
    if (plan.replaces_project) {
      if (use == PlanUse::kWrite) {
        plan.staged_project.emplace(compare
                                        ? xml::StageSaved(plan.saved, project, demo.project_name)
                                        : xml::Stage(document, project, demo.project_name));
      } else {
        xml::ProbeStage(project, demo.project_name);
      }
    }
  }

  const std::string_view sdk_path = table.Value(kSdkPathRow);
  const std::string_view ndk_path = table.Value(kNdkPathRow);
  const platform::FileAt properties = Resolved(
      demo.properties, demo.tree,
      [&](platform::ErrorCode code) { throw SdkLocationFileError(code, demo.properties_name); });
  plan.properties_key = FileKey(properties);
  if (this_run.Replaced(plan.properties_key)) {
    plan.replaces_properties = false;
    plan.properties_written_before = true;
  } else {
    if (rules.keep_unchanged) {
      plan.shown_properties =
          ReadSdkLocationFile(properties, demo.properties_name, sdk_path, ndk_path);
      const SdkLocationMerge& found = plan.shown_properties;
      plan.replaces_properties = !(found.exists && found.merged.content == found.old_bytes);
    }
    if (plan.replaces_properties) {
      if (use == PlanUse::kWrite) {
        plan.staged_properties.emplace(properties, demo.properties_name, sdk_path, ndk_path);
      } else {
        plan.shown_properties =
            ProbeSdkLocationFile(properties, demo.properties_name, sdk_path, ndk_path);
      }
    }
  }

  if (rules.backups.control != BackupControl::kNone) {
    if (plan.replaces_project) {
      plan.backups.push_back(PlanBackup(rules, this_run, demo.project, project, demo.project_name,
                                        demo.project_shown, use));
    }
    if (plan.replaces_properties && plan.Properties().exists) {
      plan.backups.push_back(PlanBackup(rules, this_run, demo.properties, properties,
                                        demo.properties_name, demo.properties_name, use));
    }
  }
  if (use == PlanUse::kShow) {
    if (plan.replaces_project) this_run.MarkReplaced(plan.project_key);
    if (plan.replaces_properties) this_run.MarkReplaced(plan.properties_key);
  }
  return plan;
}

bool CarryOut(WritePlan& plan, WriteRun* run) {
  // Every backup is complete already; only now does any take its name, so that a demo whose
  // backups cannot all be made has replaced no older one.
  for (PlannedBackup& backup : plan.backups) {
    for (int attempt = 0;; ++attempt) {
      const platform::ErrorCode code = backup.copy->Place(backup.name, !backup.numbered);
      if (code == 0) break;
      // Another run took the number meanwhile: the next one, never over its backup.
      if (!backup.numbered || !platform::IsNameTaken(code) || attempt == 1000) {
        throw BackupFileError(backup.MessageName(), platform::ErrorText(code));
      }
      backup.name = NextNumberedBackupName(backup.file.name, backup.name);
    }
    if (run != nullptr) run->AddName(backup.folder_key, backup.name);
  }
  // Only the final moves come after every check: local.properties first, then the project file.
  if (plan.replaces_properties) {
    plan.staged_properties->Commit();
    if (run != nullptr) run->MarkReplaced(plan.properties_key);
  }
  if (plan.replaces_project) {
    plan.staged_project->Commit();
    if (run != nullptr) run->MarkReplaced(plan.project_key);
  }
  return plan.replaces_properties || plan.replaces_project;
}

}  // namespace orva
