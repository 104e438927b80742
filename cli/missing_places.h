// How the companion says which keys a project file has no place for: a missing place is not an
// empty value, though it is read as one.
#pragma once

#include <string>
#include <string_view>

#include "configuration_places.h"

namespace orva::cli {

// "has no place for NdkPath, Libraries; they are written empty", the keys in table order, for
// `done` "are written"; with one key "it is written empty" ("are" becomes "is"). Empty when
// `held` holds every place.
std::string NoPlaceNote(const HeldPlaces& held, std::string_view done);

}  // namespace orva::cli
