/*
 * Works out backup names purely from strings: the caller supplies the folder's entries, and
 * nothing here touches the disk. Entries are reduced to their backup numbers, the highest is kept,
 * and the name is built from that number plus one. Numbers stay decimal text throughout, and
 * comparing them depends on the parser having refused leading zeros.
 */
#include "backup_files.h"

#include <algorithm>

#include "platform/path_rules.h"

namespace orva {
namespace {

// The number N of a name `base`.~N~ (N without leading zeros), or "" for any other name.
std::string_view BackupNumber(std::string_view name, std::string_view base) {
  const std::size_t start = path_rules::native::SameNameStart(name, base);
  if (start == std::string_view::npos) return {};
  std::string_view rest = name.substr(start);
  // The shortest valid rest is ".~1~"; the length test also stops ".~", whose one tilde would
  // serve as both opening and closing mark.
  if (rest.size() < 4 || !rest.starts_with(".~") || !rest.ends_with('~')) return {};
  // For ".~12~" this takes 5 - 3 = 2 characters from position 2, giving "12".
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
  // Reached only when every digit was 9: "99" has become "00" and turns into "100".
  return "1" + number;
}

// A shorter number is smaller, so "9" comes before "10", which plain text order would reverse.
bool LessNumber(std::string_view a, std::string_view b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

BackupName ChooseBackupName(const BackupPolicy& policy, std::string_view base,
                            const std::vector<std::string>& entries) {
  const std::string simple = std::string(base) + policy.suffix;
  if (policy.control == BackupControl::kSimple) return {simple, false};
  // A view into `entries`, copied before it is incremented.
  std::string_view highest;
  for (const std::string& entry : entries) {
    const std::string_view number = BackupNumber(entry, base);
    if (!number.empty() && (highest.empty() || LessNumber(highest, number))) highest = number;
  }
  if (highest.empty()) {
    if (policy.control == BackupControl::kExisting) return {simple, false};
    return {std::string(base) + ".~1~", true};
  }
  return {std::string(base) + ".~" + NextNumber(std::string(highest)) + "~", true};
}

std::string BackupBaseName(const BackupPolicy& policy, std::string_view base,
                           const std::vector<std::string>& entries) {
  return ChooseBackupName(policy, base, entries).name;
}

// A name that carries no number counts as 0 and yields ".~1~".
std::string NextNumberedBackupName(std::string_view base, std::string_view name) {
  const std::string_view number = BackupNumber(name, base);
  return std::string(base) + ".~" + NextNumber(std::string(number.empty() ? "0" : number)) + "~";
}

}  // namespace orva
