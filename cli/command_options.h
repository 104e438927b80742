// Each command's options, one table each (option_table.h): the command reads its call through
// it, and its help prints the table's lines. The man page and the bash completion name the same
// options (tests/cli/cli_option_table_test.cpp holds them to these tables).
#pragma once

#include <span>

#include "option_table.h"

namespace orva::cli {

// orva-transfer's own, before a command.
enum class ProgramOption { kHelp, kVersion };
extern const std::span<const Option> kProgramOptions;

enum class ReadOption { kJson, kHelp };
extern const std::span<const Option> kReadOptions;

enum class WriteOption {
  kFrom,
  kSettings,
  kDryRun,
  kCheck,
  kJson,
  kVerbose,
  kBackup,
  kSuffix,
  kJobs,
  kHelp,
};
extern const std::span<const Option> kWriteOptions;

enum class ResaveOption { kHelp };
extern const std::span<const Option> kResaveOptions;

}  // namespace orva::cli
