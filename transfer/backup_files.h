// Backups of the files a write replaces, named as GNU cp, mv and install name them: FILE and a
// suffix (simple) or FILE.~N~ (numbered), each made beside its file in the held folder the write
// uses, as safely as every other file the tool writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace orva {

// None; simple (the name and the suffix); numbered (NAME.~N~, N one more than the highest there
// is); existing (numbered where a numbered backup of that file is there, else simple).
enum class BackupControl : std::uint8_t { kNone, kSimple, kExisting, kNumbered };

struct BackupPolicy {
  BackupControl control = BackupControl::kNone;
  std::string suffix = "~";
};

// The name of the backup of the file named `base`, in the same folder, whose entries are
// `entries`.
std::string BackupBaseName(const BackupPolicy& policy, std::string_view base,
                           const std::vector<std::string>& entries);

// The backup name of `file` in its held folder (`file_name` names it in messages); the folder is
// listed when numbered names matter. Throws BackupFileError when it cannot be.
std::string BackupNameFor(const BackupPolicy& policy, const platform::FileAt& file,
                          const std::string& file_name);

// Keeps the bytes of `file`, named `file_name`, under its backup name beside it in its held
// folder, and returns that name. Throws BackupFileError; nothing is changed then.
std::string KeepBackup(const BackupPolicy& policy, const platform::FileAt& file,
                       const std::string& file_name);

// The name KeepBackup would keep the file under, after its checks; throws what it would throw.
// Creates and changes nothing.
std::string ProbeBackup(const BackupPolicy& policy, const platform::FileAt& file,
                        const std::string& file_name);

}  // namespace orva
