#include "missing_places.h"

namespace orva::cli {

std::string NoPlaceNote(const HeldPlaces& held, std::string_view done) {
  std::string keys;
  int count = 0;
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    if (held.Holds(row)) continue;
    if (count++ > 0) keys += ", ";
    keys += kConfigurationKeys[EntryIndex(row)];
  }
  if (count == 0) return {};
  std::string predicate = count == 1 ? "it " : "they ";
  if (count == 1 && done.starts_with("are ")) {
    predicate += "is ";
    done.remove_prefix(4);
  }
  return "has no place for " + keys + "; " + predicate + std::string(done) + " empty";
}

}  // namespace orva::cli
