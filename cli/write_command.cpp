// orva-transfer write --from PROJECT TARGET...: the seven values of PROJECT into every demo.
#include <atomic>
#include <charconv>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "backups.h"
#include "batch_runner.h"
#include "commands.h"
#include "configuration_places.h"
#include "configuration_table.h"
#include "configuration_transfer.h"
#include "demo_files.h"
#include "environment.h"
#include "errors.h"
#include "exit_codes.h"
#include "missing_places.h"
#include "option_spelling.h"
#include "platform/file_system.h"
#include "platform/folder_listing.h"
#include "printed_name.h"
#include "project_files.h"
#include "settings_file.h"
#include "stored_configuration.h"
#include "usage_error.h"
#include "writable_values.h"
#include "write_dry_run.h"

namespace orva::cli {
namespace {

// Where the values to write come from: a project file (--from) or the window's settings file
// (--settings).
struct TableSource {
  enum class Kind { kProjectFile, kSettingsFile };
  Kind kind = Kind::kProjectFile;
  std::string file_name;
};

struct WriteCall {
  TableSource source;
  bool dry_run = false;
  bool verbose = false;
  // -b, --backup[=CONTROL], -S SUFFIX: whether backups are asked for, and the words given.
  bool backup = false;
  std::string backup_control;
  std::optional<std::string> backup_suffix;
  unsigned jobs = 0;  // -j, --jobs: 0 when not given
  Arguments targets;
};

enum class Parsed { kCall, kHelp };

// The N of -j N: a positive whole number, as make takes it.
unsigned TakeJobs(const std::string& value) {
  unsigned jobs = 0;
  const char* end = value.data() + value.size();
  const auto [stop, error] = std::from_chars(value.data(), end, jobs);
  if (value.empty() || error != std::errc() || stop != end || jobs == 0) {
    throw UsageError("invalid number of jobs " + QuotedArgument(value) +
                     ": a positive whole number is needed");
  }
  return jobs;
}

// Options may stand anywhere up to "--"; everything after it is a target, also a name that
// begins with "-". An unknown option is refused (a UsageError) rather than taken as a file name,
// which would run the write without the option meant.
Parsed ParseWriteCall(const Arguments& args, WriteCall& call) {
  bool have_source = false;
  bool options_ended = false;
  auto take_source = [&](TableSource::Kind kind, const std::string& file_name) {
    if (have_source) throw UsageError("only one --from or --settings may be given");
    call.source = {kind, file_name};
    have_source = true;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::string value;
    if (options_ended || !IsOptionLike(arg)) {
      call.targets.push_back(arg);
    } else if (arg == "--") {
      options_ended = true;
    } else if (OptionValue(args, i, "--from", value)) {
      take_source(TableSource::Kind::kProjectFile, value);
    } else if (OptionValue(args, i, "--settings", value)) {
      take_source(TableSource::Kind::kSettingsFile, value);
    } else if (arg == "--dry-run") {
      call.dry_run = true;
    } else if (arg == "--verbose") {
      call.verbose = true;
    } else if (arg == "-b" || arg == "--backup" || arg.starts_with("--backup=")) {
      // As in GNU cp: "--backup=" with no word is "--backup", and -b or a bare --backup keeps
      // a control word given before it.
      call.backup = true;
      if (arg.starts_with("--backup=")) call.backup_control = arg.substr(9);
    } else if ((arg == "-S" && OptionValue(args, i, "-S", value)) ||
               OptionValue(args, i, "--suffix", value)) {
      // "-S.old" comes here as "-S" ".old": SpelledOut splits letters from their values.
      call.backup = true;  // a suffix asks for backups, as in GNU cp
      call.backup_suffix = value;
    } else if ((arg == "-j" && OptionValue(args, i, "-j", value)) ||
               OptionValue(args, i, "--jobs", value)) {
      call.jobs = TakeJobs(value);
    } else if (arg == "--help" || arg == "-h") {
      return Parsed::kHelp;
    } else {
      ThrowUnknownOption(arg);
    }
  }
  if (!have_source) throw UsageError("missing --from PROJECT or --settings INI");
  if (call.targets.empty()) throw UsageError("missing target operand");
  return Parsed::kCall;
}

// The backups the call asks for, with the meanings GNU cp gives -b, --backup and -S; a control
// word that names none is a UsageError that lists the valid ones.
BackupPolicy TakeBackupPolicy(const WriteCall& call) {
  BackupPolicy policy;
  if (!call.backup) return policy;
  std::string word = call.backup_control;
  std::string_view context = "--backup";
  if (word.empty()) {
    word = EnvironmentValue("VERSION_CONTROL").value_or("");
    context = "$VERSION_CONTROL";
  }
  policy.control = BackupControl::kExisting;
  if (!word.empty()) {
    const ControlMatch match = MatchBackupControl(word, policy.control);
    if (match != ControlMatch::kFound) {
      std::string reason = BackupControlError(match, word, context);
      if (reason.ends_with('\n')) reason.pop_back();
      throw UsageError(reason);
    }
  }
  const bool from_option = call.backup_suffix.has_value();
  policy.suffix = BackupSuffix(
      call.backup_suffix.value_or(EnvironmentValue("SIMPLE_BACKUP_SUFFIX").value_or("")));
  // "app.lpi" + ".lpi" would be taken for a demo by the next walk over the folder, which would
  // then write into the backup and back it up in turn. Numbered backups never use the suffix.
  if (policy.control != BackupControl::kNumbered && IsProjectFileName(policy.suffix)) {
    throw UsageError("invalid backup suffix '" + PrintedName(policy.suffix) + "'" +
                     (from_option ? "" : " in $SIMPLE_BACKUP_SUFFIX") +
                     ": backups would be taken for project files");
  }
  return policy;
}

// Fills `table` from `source` and gives which places it holds, or throws why it cannot: a load
// error, or a file that holds nothing to take.
HeldPlaces TakeSourceTable(const TableSource& source, ConfigurationTable& table) {
  switch (source.kind) {
    case TableSource::Kind::kProjectFile: {
      const std::optional<HeldPlaces> held = ReadSourceConfiguration(source.file_name, table);
      if (!held) throw Error("not an existing file");
      return *held;
    }
    case TableSource::Kind::kSettingsFile:
      // Likewise a file with none of the stored values is not the window's settings file. Its
      // values have no places: an entry it lacks is the window's own empty value.
      if (!TakeStoredConfiguration(ReadExistingSettingsFile(source.file_name), table)) {
        throw Error("holds no stored values");
      }
      return HeldPlaces::All();
  }
  return {};
}

// Counts and reports each demo of the batch.
class Batch {
 public:
  Batch(const WriteCall& call, const ConfigurationTable& table, const BackupPolicy& backups,
        std::ostream& out, std::ostream& err)
      : call_(call), table_(table), out_(out), err_(err) {
    rules_.backups = backups;
    rules_.keep_unchanged = true;
  }

  // A demo project file, written (or shown) on its own: a failure is reported and the batch
  // goes on.
  void Demo(const std::string& name) { Demo(name, out_, err_); }
  void Demo(const std::string& name, std::ostream& out, std::ostream& err) {
    Run(name, out, err, [&]() -> std::optional<bool> {
      // The demo's local.properties is found from the folder part of its name, so a bare
      // relative name would put it at the file-system root: names are made full first.
      const std::string file_name = platform::FullFileName(name);
      if (call_.dry_run) return Count(ShowDryRun(name, file_name, table_, out, rules_, run_));
      const std::optional<DemoFiles> demo = DemoToWrite(file_name, table_, name);
      if (!demo) return std::nullopt;
      return WriteConfiguration(*demo, table_, rules_, &run_);
    });
  }

  // Every project file under the folder `name`, each written through the folders the walk listed,
  // never by its name again: a folder swapped for another or for a link since then is refused.
  void Folder(const std::string& name) {
    ProjectFileListing listing = ListProjectFiles(name);
    for (const auto& unreadable : listing.unreadable) {
      Failed(unreadable.folder, "cannot list this folder: " + platform::ErrorText(unreadable.code),
             err_);
    }
    if (listing.files.empty() && listing.unreadable.empty()) {
      Failed(name, "no project file (.lpi, .ctpr) in this folder", err_);
    }
    for (const ProjectFile& file : listing.files) ListedDemo(listing, file, out_, err_);
  }

  // One demo a folder's walk found, with its messages on `out` and `err`.
  void ListedDemo(const ProjectFileListing& listing, const ProjectFile& file, std::ostream& out,
                  std::ostream& err) {
    Run(file.name, out, err, [&]() -> std::optional<bool> {
      const DemoFiles demo = OpenListedDemo(listing, file, platform::FullFileName(file.name));
      if (call_.dry_run) return Count(ShowDryRun(demo, table_, out, rules_, run_));
      return WriteConfiguration(demo, table_, rules_, &run_);
    });
  }

  // Runs one demo's `work`, which gives nothing for a name that is no existing file, else
  // whether it changed a file.
  template <typename Work>
  void Run(const std::string& name, std::ostream& out, std::ostream& err, Work&& work) {
    std::optional<bool> changed;
    try {
      changed = work();
      if (!changed) return Failed(name, "not an existing file", err);
    } catch (const InOutError& error) {
      return Failed(name, MessageNamingFile(error), err);
    } catch (const std::exception& error) {
      return Failed(name, error.what(), err);
    }
    ++written_;
    if (call_.verbose && !call_.dry_run) {
      out << PrintedName(name) << (*changed ? ": written\n" : ": unchanged\n");
    }
  }

  // Counts what a dry run found; nothing for a name that is no existing file.
  std::optional<bool> Count(DryRunOutcome outcome) {
    if (outcome == DryRunOutcome::kNotAFile) return std::nullopt;
    if (outcome == DryRunOutcome::kUnchanged) ++unchanged_;
    return outcome != DryRunOutcome::kUnchanged;
  }

  // The exit code. A dry run over more than one demo ends its report with what it found; a
  // write over more than one demo with failures ends with the count of each.
  int End() {
    const int targets = written_ + failed_;
    if (call_.dry_run && targets > 1) {
      out_ << "orva-transfer: " << targets << " targets: " << written_ - unchanged_
           << " would change, " << unchanged_ << " unchanged";
      if (failed_ > 0) out_ << ", " << failed_ << " failed";
      out_ << '\n';
    }
    // A report that did not reach its reader (a full disk, a closed pipe) is no success.
    out_.flush();
    const bool delivered = static_cast<bool>(out_);
    if (!delivered) err_ << "orva-transfer: the report could not be written out\n";
    if (!call_.dry_run && failed_ > 0 && targets > 1) {
      err_ << "orva-transfer: " << written_ << " written, " << failed_ << " failed\n";
    }
    return failed_ == 0 && delivered ? kExitSuccess : kExitFailure;
  }

  void Failed(const std::string& name, const std::string& reason, std::ostream& err) {
    err << "orva-transfer: " << PrintedName(name) << ": " << PrintedMessage(reason) << '\n';
    ++failed_;
  }

  // What the batch on several threads does with each target and each demo.
  BatchDemos Demos() {
    return {
        [this](const std::string& name, std::ostream& out, std::ostream& err) {
          Demo(name, out, err);
        },
        [this](const ProjectFileListing& listing, const ProjectFile& file, std::ostream& out,
               std::ostream& err) { ListedDemo(listing, file, out, err); },
        [this](const std::string& name, const std::string& reason, std::ostream& err) {
          Failed(name, reason, err);
        },
    };
  }

 private:
  const WriteCall& call_;
  const ConfigurationTable& table_;
  WriteRules rules_;
  // One run over all targets: each file replaced at most once, each folder listed once.
  WriteRun run_;
  std::ostream& out_;
  std::ostream& err_;
  // Counted by every thread of a write on several.
  std::atomic<int> written_ = 0;  // with --dry-run: would be written
  int unchanged_ = 0;             // with --dry-run: would be written and stay as they are
  std::atomic<int> failed_ = 0;
};

}  // namespace

constexpr OptionSpelling kWriteOptions[] = {
    {"from", 0, OptionValueKind::kRequired},
    {"settings", 0, OptionValueKind::kRequired},
    {"dry-run"},
    {"verbose"},
    {"backup", 'b', OptionValueKind::kOptional},
    {"suffix", 'S', OptionValueKind::kRequired},
    {"jobs", 'j', OptionValueKind::kRequired},
    {"help", 'h'},
};

int WriteCommand(const Arguments& args, std::ostream& out, std::ostream& err) {
  WriteCall call;
  if (ParseWriteCall(SpelledOut(args, kWriteOptions), call) == Parsed::kHelp) {
    out << kWriteUsage;
    return kExitSuccess;
  }

  BackupPolicy backups = TakeBackupPolicy(call);

  // Whatever stops the source is said once under its name, before any target is touched: that
  // it cannot be read, holds nothing to take, or holds a value no demo could hold.
  ConfigurationTable table;
  HeldPlaces held;
  try {
    held = TakeSourceTable(call.source, table);
    CheckWritableValues(table);
  } catch (const std::exception& error) {
    err << "orva-transfer: source " << PrintedName(call.source.file_name) << ": "
        << PrintedMessage(error.what()) << '\n';
    return kExitFailure;
  }
  // As the window does, a key whose place the source lacks is written empty; a script is told.
  if (const std::string note = NoPlaceNote(held, call.dry_run ? "would be written" : "are written");
      !note.empty()) {
    err << "orva-transfer: warning: source " << PrintedName(call.source.file_name) << ' ' << note
        << '\n';
  }

  Batch batch(call, table, backups, out, err);
  // The dry run, and a write with one job, go through the targets one after another.
  const unsigned jobs = call.jobs != 0 ? call.jobs : DefaultJobs();
  if (call.dry_run || jobs == 1) {
    for (const std::string& target : call.targets) {
      if (platform::IsExistingFolder(target)) {
        batch.Folder(target);
      } else {
        batch.Demo(target);
      }
    }
  } else {
    const BatchDemos demos = batch.Demos();
    OrderedBatch queued;
    QueueTargets(call.targets, table, demos, queued);
    queued.Run(jobs, out, err);
  }
  return batch.End();
}

}  // namespace orva::cli
