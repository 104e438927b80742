/*
 * Measures how far a typed word is from each command and keeps the closest ones.
 */
#include "command_suggestion.h"

#include <algorithm>

namespace orva::cli {
namespace {

char Folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Three rows of the table suffice: a swap looks two rows back.
  std::vector<std::size_t> before(b.size() + 1), last(b.size() + 1), row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) last[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = Folded(a[i - 1]) == Folded(b[j - 1]);
      row[j] = std::min({last[j] + 1, row[j - 1] + 1, last[j - 1] + (same ? 0 : 1)});
      // Swapped neighbours: "ab" to "ba" costs before[0] + 1 = 1 here, against 2 for two
      // substitutions. `before` holds a real row only from i = 2 on, hence the guard.
      if (i > 1 && j > 1 && Folded(a[i - 1]) == Folded(b[j - 2]) &&
          Folded(a[i - 2]) == Folded(b[j - 1])) {
        row[j] = std::min(row[j], before[j - 2] + 1);
      }
    }
    // The rows rotate: the finished row becomes `last`, and the oldest is overwritten next.
    std::swap(before, last);
    std::swap(last, row);
  }
  return last[b.size()];
}

std::vector<std::string_view> SimilarCommands(std::string_view typed,
                                              std::span<const std::string_view> commands) {
  std::vector<std::string_view> nearest;
  std::size_t best = 0;
  for (std::string_view command : commands) {
    const std::size_t distance = EditDistance(typed, command);
    // One edit needs at least 3 bytes in the shorter word, two need 5; an empty `typed` matches
    // nothing.
    if (distance > 2 || 2 * distance >= std::min(typed.size(), command.size())) continue;
    if (nearest.empty() || distance < best) {
      nearest.clear();
      best = distance;
    } else if (distance > best) {
      continue;
    }
    nearest.push_back(command);
  }
  return nearest;
}

}  // namespace orva::cli
