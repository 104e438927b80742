/*
 * Turns the backup words of a call into a BackupControl and a usable suffix. One table drives both
 * the matching and the error text, so the two go by the same words in the same order.
 */
#include "backups.h"

#include <algorithm>
#include <array>

#include "platform/path_rules.h"

namespace orva::cli {
namespace {

struct ControlWord {
  std::string_view word;
  BackupControl control;
};

// In GNU's order: each control's meaningful name first, then its synonym.
constexpr std::array<ControlWord, 8> kControlWords = {{
    {"none", BackupControl::kNone},
    {"off", BackupControl::kNone},
    {"simple", BackupControl::kSimple},
    {"never", BackupControl::kSimple},
    {"existing", BackupControl::kExisting},
    {"nil", BackupControl::kExisting},
    {"numbered", BackupControl::kNumbered},
    {"t", BackupControl::kNumbered},
}};

}  // namespace

// An exact word wins at once; otherwise the table is scanned for the words it begins. `control` is
// written on the first such hit, so it can hold a value even when the result is kAmbiguous: "n"
// stores kNone from "none", then meets "never" and stops. An empty word begins every entry and is
// ambiguous too.
ControlMatch MatchBackupControl(std::string_view word, BackupControl& control) {
  bool found = false;
  for (const ControlWord& known : kControlWords) {
    if (known.word == word) {
      control = known.control;
      return ControlMatch::kFound;
    }
    if (!known.word.starts_with(word)) continue;
    if (found && known.control != control) return ControlMatch::kAmbiguous;
    control = known.control;
    found = true;
  }
  return found ? ControlMatch::kFound : ControlMatch::kInvalid;
}

std::string BackupControlError(ControlMatch match, std::string_view word,
                               std::string_view context) {
  std::string text = match == ControlMatch::kAmbiguous ? "ambiguous" : "invalid";
  text += " argument '" + std::string(word) + "' for '" + std::string(context) + "'\n";
  text += "Valid arguments are:";
  for (std::size_t i = 0; i < kControlWords.size(); ++i) {
    // Synonyms are told by their neighbour, so words of one control must stay adjacent in the
    // table: 'none', 'off' share a line.
    const bool synonym = i > 0 && kControlWords[i].control == kControlWords[i - 1].control;
    text += synonym ? ", '" : "\n  - '";
    text += kControlWords[i].word;
    text += "'";
  }
  return text + "\n";
}

std::string BackupSuffix(std::string_view suffix) {
  if (path_rules::native::StoredName(suffix).empty() ||
      std::any_of(suffix.begin(), suffix.end(),
                  [](char c) { return path_rules::native::IsSeparator(c); })) {
    return "~";
  }
  return std::string(suffix);
}

}  // namespace orva::cli
