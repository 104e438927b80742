// Backups of the files a write replaces, named as GNU cp, mv and install name them: FILE and a
// suffix (simple) or FILE.~N~ (numbered), each made beside its file in the held folder the write
// uses, as safely as every other file the tool writes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// The same, and whether it is numbered: a numbered name is only ever taken where nothing stands,
// never over an older backup.
struct BackupName {
  std::string name;
  bool numbered = false;
};
BackupName ChooseBackupName(const BackupPolicy& policy, std::string_view base,
                            const std::vector<std::string>& entries);

// The numbered backup name of `base` after `name`, one of its numbered names: BASE.~N+1~.
std::string NextNumberedBackupName(std::string_view base, std::string_view name);

}  // namespace orva
