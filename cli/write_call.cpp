#include "write_call.h"

#include <charconv>
#include <string_view>

#include "backups.h"
#include "command_options.h"
#include "environment.h"
#include "platform/path_rules.h"
#include "printed_name.h"
#include "project_files.h"
#include "usage_error.h"

namespace orva::cli {
namespace {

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

}  // namespace

Parsed ParseWriteCall(const Arguments& args, WriteCall& call) {
  bool have_source = false;
  auto take_source = [&](TableSource::Kind kind, const std::string& file_name) {
    if (have_source) throw UsageError("only one --from or --settings may be given");
    call.source = {kind, file_name};
    have_source = true;
  };
  OptionReader reader(args, kWriteOptions);
  for (OptionItem item; reader.Next(item, call.targets);) {
    switch (item.As<WriteOption>()) {
      case WriteOption::kFrom:
        take_source(TableSource::Kind::kProjectFile, *item.value);
        break;
      case WriteOption::kSettings:
        take_source(TableSource::Kind::kSettingsFile, *item.value);
        break;
      case WriteOption::kDryRun:
        call.dry_run = true;
        break;
      case WriteOption::kCheck:
        call.dry_run = true;
        call.check = true;
        break;
      case WriteOption::kJson:
        call.json = true;
        break;
      case WriteOption::kVerbose:
        call.verbose = true;
        break;
      case WriteOption::kBackup:
        // As in GNU cp: "--backup=" with no word is "--backup", and -b or a bare --backup keeps
        // a control word given before it.
        call.backup = true;
        if (item.value) call.backup_control = *item.value;
        break;
      case WriteOption::kSuffix:
        call.backup = true;  // a suffix asks for backups, as in GNU cp
        call.backup_suffix = item.value;
        break;
      case WriteOption::kJobs:
        call.jobs = TakeJobs(*item.value);
        break;
      case WriteOption::kHelp:
        return Parsed::kHelp;
    }
  }
  if (!have_source) throw UsageError("missing --from PROJECT or --settings INI");
  if (call.targets.empty()) throw UsageError("missing target operand");
  // A write reports nothing on stdout to put in JSON; --verbose lines stay text.
  if (call.json && !call.dry_run) throw UsageError("option '--json' needs --dry-run or --check");
  return Parsed::kCall;
}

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
  if (policy.control != BackupControl::kNumbered &&
      IsProjectFileName(path_rules::native::StoredName(policy.suffix))) {
    throw UsageError("invalid backup suffix '" + PrintedName(policy.suffix) + "'" +
                     (from_option ? "" : " in $SIMPLE_BACKUP_SUFFIX") +
                     ": backups would be taken for project files");
  }
  return policy;
}

}  // namespace orva::cli
