// The call of `orva-transfer write`: its options and targets as the command line gives them,
// and the backups they ask for.
#pragma once

#include <optional>
#include <string>

#include "backup_files.h"
#include "commands.h"

namespace orva::cli {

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
  bool check = false;  // a dry run whose exit status says whether anything would change
  bool json = false;   // the dry run's report as JSON Lines
  bool verbose = false;
  // -b, --backup[=CONTROL], -S SUFFIX: whether backups are asked for, and the words given.
  bool backup = false;
  std::string backup_control;
  std::optional<std::string> backup_suffix;
  unsigned jobs = 0;  // -j, --jobs: 0 when not given
  Arguments targets;
};

enum class Parsed { kCall, kHelp };

// Reads the call through the write's option table (command_options.h). Gives kHelp when -h or
// --help was given; a call without a source or a target is a UsageError. An unknown option is
// refused (a UsageError) rather than taken as a file name, which would run the write without the
// option meant.
Parsed ParseWriteCall(const Arguments& args, WriteCall& call);

// The backups the call asks for, with the meanings GNU cp gives -b, --backup and -S; a control
// word that names none is a UsageError that lists the valid ones.
BackupPolicy TakeBackupPolicy(const WriteCall& call);

}  // namespace orva::cli
