#include "backup_files.h"

#include <algorithm>

#include "errors.h"
#include "platform/file_system.h"
#include "platform/folder_listing.h"
#include "platform/path_rules.h"

namespace orva {
namespace {

// The number N of a name `base`.~N~ (N without leading zeros), or "" for any other name.
std::string_view BackupNumber(std::string_view name, std::string_view base) {
  const std::size_t start = path_rules::native::SameNameStart(name, base);
  if (start == std::string_view::npos) return {};
  std::string_view rest = name.substr(start);
  if (rest.size() < 4 || !rest.starts_with(".~") || !rest.ends_with('~')) return {};
  std::string_view number = rest.substr(2, rest.size() - 3);
  if (number.empty() || number[0] < '1' || number[0] > '9') return {};
  if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return {};
  }
  return number;
}

// A decimal number one more, as text, so that no count can overflow.
std::string NextNumber(std::string number) {
  for (std::size_t at = number.size(); at-- > 0;) {
    if (number[at] != '9') {
      ++number[at];
      return number;
    }
    number[at] = '0';
  }
  return "1" + number;
}

bool LessNumber(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

std::string BackupBaseName(const BackupPolicy& policy, std::string_view base,
                           const std::vector<std::string>& entries) {
  const std::string simple = std::string(base) + policy.suffix;
  if (policy.control == BackupControl::kSimple) return simple;
  std::string_view highest;
  for (const std::string& entry : entries) {
    const std::string_view number = BackupNumber(entry, base);
    if (!number.empty() && (highest.empty() || LessNumber(highest, number))) highest = number;
  }
  if (highest.empty()) {
    if (policy.control == BackupControl::kExisting) return simple;
    return std::string(base) + ".~1~";
  }
  return std::string(base) + ".~" + NextNumber(std::string(highest)) + "~";
}

std::string BackupNameFor(const BackupPolicy& policy, const platform::FileAt& file,
                          const std::string& file_name) {
  std::vector<std::string> names;
  if (policy.control != BackupControl::kSimple) {
    std::vector<platform::FolderEntry> entries;
    if (platform::ErrorCode code = platform::ListFolder(file.folder, entries)) {
      // Without the folder's names the next number is not known, and a guess could overwrite an
      // older backup.
      throw BackupFileError(file_name + ".~N~",
                            "the folder cannot be listed: " + platform::ErrorText(code));
    }
    for (platform::FolderEntry& entry : entries) names.push_back(std::move(entry.name));
  }
  return BackupBaseName(policy, file.name, names);
}

namespace {

// The backup's name in the held folder, and beside `file_name` for messages.
struct BackupName {
  std::string full;
  std::string base;
};

BackupName BackupNameOf(const BackupPolicy& policy, const platform::FileAt& file,
                        const std::string& file_name) {
  BackupName name{{}, BackupNameFor(policy, file, file_name)};
  name.full = path_rules::FolderWithSeparator(file_name) + name.base;
  return name;
}

}  // namespace

std::string KeepBackup(const BackupPolicy& policy, const platform::FileAt& file,
                       const std::string& file_name) {
  const BackupName backup = BackupNameOf(policy, file, file_name);
  if (platform::ErrorCode code = platform::KeepCopy(file, backup.base)) {
    throw BackupFileError(backup.full, platform::ErrorText(code));
  }
  return backup.full;
}

std::string ProbeBackup(const BackupPolicy& policy, const platform::FileAt& file,
                        const std::string& file_name) {
  const BackupName backup = BackupNameOf(policy, file, file_name);
  if (platform::ErrorCode code = platform::ProbeKeepCopy(file, backup.base)) {
    throw BackupFileError(backup.full, platform::ErrorText(code));
  }
  return backup.full;
}

}  // namespace orva
