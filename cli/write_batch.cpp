#include "write_batch.h"

#include <atomic>
#include <exception>
#include <optional>
#include <string>

#include "batch_runner.h"
#include "configuration_transfer.h"
#include "demo_files.h"
#include "dry_run_record.h"
#include "errors.h"
#include "exit_codes.h"
#include "messages.h"
#include "platform/error_code.h"
#include "platform/folder_listing.h"
#include "platform/process_names.h"
#include "printed_name.h"
#include "project_files.h"
#include "write_dry_run.h"

namespace orva::cli {
namespace {

// Counts and reports each demo of the batch.
class Batch {
 public:
  Batch(const WriteCall& call, const ConfigurationTable& table, const BackupPolicy& backups,
        TextStream& out, TextStream& err)
      : call_(call), table_(table), out_(out), err_(err) {
    rules_.backups = backups;
    rules_.keep_unchanged = true;
  }

  // A demo project file, written (or shown) on its own: a failure is reported and the batch
  // goes on.
  void Demo(const std::string& name) { Demo(name, out_, err_); }
  void Demo(const std::string& name, TextStream& out, TextStream& err) {
    Run(name, out, err, [&]() -> std::optional<bool> {
      // The demo's local.properties is found from the folder part of its name, so a bare
      // relative name would put it at the file-system root: names are made full first.
      const std::string file_name = platform::FullFileName(name);
      const std::optional<DemoFiles> demo = DemoToWrite(file_name, table_, name);
      if (!demo) return std::nullopt;
      if (call_.dry_run) return Count(Show(*demo, out));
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
  void ListedDemo(const ProjectFileListing& listing, const ProjectFile& file, TextStream& out,
                  TextStream& err) {
    Run(file.name, out, err, [&]() -> std::optional<bool> {
      const DemoFiles demo = OpenListedDemo(listing, file, platform::FullFileName(file.name));
      if (call_.dry_run) return Count(Show(demo, out));
      return WriteConfiguration(demo, table_, rules_, &run_);
    });
  }

  // Runs one demo's `work`, which gives nothing for a name that is no existing file, else
  // whether it changed a file.
  template <typename Work>
  void Run(const std::string& name, TextStream& out, TextStream& err, Work&& work) {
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

  // The dry run of one demo, reported in text or as a JSON record. The write's own checks in its
  // own order, with its own errors: a failure throws before anything is reported.
  DryRunOutcome Show(const DemoFiles& demo, TextStream& out) {
    const WritePlan plan = PlanWrite(demo, table_, PlanUse::kShow, rules_, &run_);
    if (call_.json) {
      out << TargetRecord(demo, table_, plan);
    } else {
      PrintDryRun(demo, table_, plan, out);
    }
    return OutcomeOf(plan);
  }

  // Counts what a dry run found.
  std::optional<bool> Count(DryRunOutcome outcome) {
    if (outcome == DryRunOutcome::kUnchanged) ++unchanged_;
    return outcome != DryRunOutcome::kUnchanged;
  }

  // The exit code. A dry run over more than one demo ends its report with what it found; a
  // write over more than one demo with failures ends with the count of each.
  int End() {
    const int written = written_;
    const int failed = failed_;
    const int targets = written + failed;
    if (call_.json) {
      out_ << SummaryRecord({targets, written - unchanged_, unchanged_, failed});
    } else if (call_.dry_run && targets > 1) {
      std::string count = std::to_string(targets) +
                          " targets: " + std::to_string(written - unchanged_) + " would change, " +
                          std::to_string(unchanged_) + " unchanged";
      if (failed > 0) count += ", " + std::to_string(failed) + " failed";
      Say(out_, count);
    }
    // A report that did not reach its reader (a full disk, a closed pipe) is no success.
    const bool delivered = Delivered(out_, err_, "the report");
    if (!call_.dry_run && failed > 0 && targets > 1) {
      Say(err_, std::to_string(written) + " written, " + std::to_string(failed) + " failed");
    }
    if (call_.check) {
      // A target that could not be checked, or a report that was lost, leaves the answer open.
      if (failed > 0 || !delivered) return kExitNotChecked;
      return written > unchanged_ ? kExitWouldChange : kExitSuccess;
    }
    return failed == 0 && delivered ? kExitSuccess : kExitFailure;
  }

  // What the batch on several threads does with each target and each demo.
  BatchDemos Demos() {
    return {
        [this](const std::string& name, TextStream& out, TextStream& err) { Demo(name, out, err); },
        [this](const ProjectFileListing& listing, const ProjectFile& file, TextStream& out,
               TextStream& err) { ListedDemo(listing, file, out, err); },
        [this](const std::string& name, const std::string& reason, TextStream& err) {
          Failed(name, reason, err);
        },
    };
  }

 private:
  // A JSON record goes with the report, which only a dry run gives, and a dry run runs on one
  // thread: its records go to the batch's own report.
  void Failed(const std::string& name, const std::string& reason, TextStream& err) {
    Say(err, PrintedName(name) + ": " + PrintedMessage(reason));
    if (call_.json) out_ << RefusedRecord(name, reason);
    ++failed_;
  }

  const WriteCall& call_;
  const ConfigurationTable& table_;
  WriteRules rules_;
  // One run over all targets: each file replaced at most once, each folder listed once.
  WriteRun run_;
  TextStream& out_;
  TextStream& err_;
  // Counted by every thread of a write on several.
  std::atomic<int> written_ = 0;  // with --dry-run: would be written
  int unchanged_ = 0;             // with --dry-run: would be written and stay as they are
  std::atomic<int> failed_ = 0;
};

}  // namespace

int RunBatch(const WriteCall& call, const ConfigurationTable& table, const BackupPolicy& backups,
             TextStream& out, TextStream& err) {
  Batch batch(call, table, backups, out, err);
  // The dry run, and a write with one job, go through the targets one after another.
  const unsigned jobs = call.jobs != 0 ? call.jobs : DefaultJobs();
  try {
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
  } catch (const std::exception& error) {
    // Anything that stops the whole batch (memory) is, to a check, no answer.
    if (!call.check) throw;
    Say(err, PrintedMessage(error.what()));
    return kExitNotChecked;
  }
  return batch.End();
}

}  // namespace orva::cli
