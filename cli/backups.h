// The backup options of `write`, read as GNU cp, mv and install read them: -b,
// --backup[=CONTROL], -S SUFFIX, VERSION_CONTROL and SIMPLE_BACKUP_SUFFIX. The backups themselves
// are made by the transfer (backup_files.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "backup_files.h"

namespace orva::cli {

enum class ControlMatch : std::uint8_t { kFound, kInvalid, kAmbiguous };

// The control a word names: none/off, simple/never, existing/nil, numbered/t, or the beginning
// of words that all name one control ("nu" is numbered, "n" is ambiguous).
ControlMatch MatchBackupControl(std::string_view word, BackupControl& control);

// Why `word` names no control, for `context` (the option or "$VERSION_CONTROL"): a line saying
// so and the list of valid words, each line ended.
std::string BackupControlError(ControlMatch match, std::string_view word, std::string_view context);

// The suffix of simple backups: `suffix`, unless it is empty (or, on Windows, only dots and
// spaces, which the system drops: the backup would be the file itself) or holds a folder
// separator (the backup would go elsewhere), then "~".
std::string BackupSuffix(std::string_view suffix);

}  // namespace orva::cli
