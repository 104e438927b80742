// The plan of one write into a demo: every file the write touches (the project file,
// local.properties, each backup), each reached by one rule for links and named once by the
// name it is opened by and the name it is shown by; every check the write makes, in its order
// and with its errors; and everything it computes. The write carries a plan out; the dry run
// only shows one, so the two cannot come to differ in what they check, find or make.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "backup_files.h"
#include "configuration_places.h"
#include "configuration_table.h"
#include "demo_files.h"
#include "platform/error_code.h"
#include "platform/folder.h"
#include "platform/staged_file.h"
#include "sdk_location_file.h"
#include "xml_writer.h"

namespace orva {

// The value at one place the write touches, as a document holds it.
struct PlaceValue {
  bool found = false;
  std::string value;
  bool operator==(const PlaceValue&) const = default;
};

// The values of every place the write touches, as a document holds them at one moment.
struct PlaceValues {
  std::array<PlaceValue, kRowPlaces.size()> rows;  // by EntryIndex
  PlaceValue min_sdk;
  PlaceValue support;
  bool operator==(const PlaceValues&) const = default;
};

// How the saved form stands to the project file's old bytes.
enum class SavedChange : std::uint8_t {
  kUnchanged,     // byte for byte the old file
  kLineEndsOnly,  // the old file with every line end made CR LF, as mixed line ends are saved
  kChanged,       // anything else, also an old file that could not be read
};

// What a plan is made for.
enum class PlanUse : std::uint8_t {
  // To be shown: nothing is created, opened for writing or changed. Where the write would open
  // a file for writing, the plan asks whether it may (platform::ProbeReplaceFile) and throws the
  // write's error; the saved form is kept in memory and compared with the old file.
  kShow,
  // To be carried out: the new project file is written out beside the old one, and the new
  // local.properties made ready beside its own; neither is in place yet.
  kWrite,
};

// How a write treats the files it touches, besides writing them.
struct WriteRules {
  BackupPolicy backups;  // none: the window makes no backups
  // A file whose bytes the write would leave as they are is not replaced, nor backed up, as
  // install -C leaves it: the companion's way. The window replaces both files on every save.
  bool keep_unchanged = false;
};

// What one run over many demos knows across them: the files it has replaced (or, shown, would
// replace), so that no file is replaced twice in a run and its backup holds its bytes from
// before the run; and the names in each folder it keeps backups in, listed once per run rather
// than once per backup. Demos written at once on several threads share one run: every member
// takes the run's lock.
class WriteRun {
 public:
  // True when the file `key` names (FileKey) was replaced, or planned to be, earlier in the run.
  bool Replaced(const std::string& key) const;
  void MarkReplaced(const std::string& key);

  // Calls `use` with the names in `folder`, from its first listing in the run and the backups the
  // run has named there since, under the run's lock (another thread may be adding names). Another
  // process may have added names meanwhile: a numbered backup is therefore only taken where its
  // name is free.
  platform::ErrorCode WithNames(const platform::Folder& folder, const std::string& key,
                                const std::function<void(const std::vector<std::string>&)>& use);
  void AddName(const std::string& folder_key, const std::string& name);

 private:
  mutable std::mutex lock_;
  std::set<std::string> replaced_;
  std::map<std::string, std::vector<std::string>> folder_names_;
};

// The keys of the files a write into `demo` touches, by which demos that share one are told:
// the project file and local.properties as WriteRun keys them (their folder and name, after the
// one rule for links), and the identity of each that exists, which a hard link shares. False when
// one cannot be told now (the plan will then give the error, or find the file made meanwhile).
bool FindFileKeys(const DemoFiles& demo, std::vector<std::string>& keys);

// One backup a plan makes: of the project file or of local.properties, beside it.
struct PlannedBackup {
  platform::FileAt file;       // the file it keeps, no link left to follow
  std::string folder_key;      // that file's folder, for WriteRun::Names
  std::string name;            // its name in that folder
  bool numbered = false;       // taken only where free, else the next number
  std::string message_folder;  // what the backup's name follows in messages
  std::string shown_folder;    // and in the dry run
  // Written: the copy, complete, not yet under its name.
  std::optional<platform::KeptCopy> copy;

  std::string MessageName() const { return message_folder + name; }
  std::string ShownName() const { return shown_folder + name; }
};

struct WritePlan {
  PlaceValues before;  // in the project file as loaded
  PlaceValues after;   // at the places the write put the table into, once it is in

  // The saved project file. Shown (and written under WriteRules::keep_unchanged): its bytes and
  // how they stand to the old file's (a write tells only kUnchanged from kChanged).
  std::string saved;
  SavedChange project_change = SavedChange::kChanged;
  // Written: staged beside the old file, when the write replaces it.
  std::optional<xml::StagedSave> staged_project;

  // local.properties. Shown (and left alone): what the write would find and make of it.
  // Written: staged beside the old file, which Properties() then gives from.
  SdkLocationMerge shown_properties;
  std::optional<SdkLocationFileWrite> staged_properties;

  // Whether the write replaces each file; when not, it leaves it alone, and `*_written_before`
  // says whether that is because the run replaced it already (else its bytes would not change).
  bool replaces_project = true;
  bool replaces_properties = true;
  bool project_written_before = false;
  bool properties_written_before = false;
  // The files as WriteRun keys them.
  std::string project_key;
  std::string properties_key;

  // The backups, in the order they are made: the project file's, then local.properties'.
  std::vector<PlannedBackup> backups;

  // The old local.properties (whether it is there, its bytes) and what takes its place.
  const SdkLocationMerge& Properties() const {
    return staged_properties ? staged_properties->Merge() : shown_properties;
  }
  // A shown plan: true when the write would leave both files byte for byte as they are, which
  // needs a local.properties there already (or one the run has written).
  bool ChangesNothing() const;
};

// The demo that a write into the project file `file_name` (a full name) goes to, after the
// write's first checks: the table's values (UnwritableValueError), then the name: nothing for
// an empty name or one that is not an existing file. `shown_name` is the name the user gave
// (see OpenDemoFiles). Throws OpenDemoFiles' errors.
std::optional<DemoFiles> DemoToWrite(const std::string& file_name, const ConfigurationTable& table,
                                     const std::string& shown_name = {});

// The plan of writing `table` into `demo`, for `use`, by `rules`, in the write's order: the
// values are checked, the project file's link (if any) checked by the one rule
// (platform::ResolveOwnLinks), the file loaded and the table put in, the saved form made (its
// size, then the project file), then local.properties checked by the same rule, opened or
// probed, read and merged, then each backup named and, written, made complete. Throws the first
// error the write would give; nothing has then changed. `run`, when given, is the run the write
// belongs to: a file it replaced already is left alone.
WritePlan PlanWrite(const DemoFiles& demo, const ConfigurationTable& table, PlanUse use,
                    const WriteRules& rules = {}, WriteRun* run = nullptr);

// Carries out a plan made for PlanUse::kWrite: the backups take their names (a numbered name
// taken meanwhile moves on to the next number), then local.properties and the project file are
// put in place, each only where the plan replaces it. Records in `run` what it replaced. True
// when a file was replaced. Throws BackupFileError, or the errors of the final moves.
bool CarryOut(WritePlan& plan, WriteRun* run = nullptr);

}  // namespace orva
