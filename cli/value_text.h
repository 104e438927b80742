// How the companion shows a configuration value: on one line of a listing, or as a JSON string.
#pragma once

#include <string>
#include <string_view>

namespace orva::cli {

// One value on one line: a line feed shows as \n, a carriage return as \r and a backslash as \\,
// so every line stands for exactly one value and reads back unambiguously. All other bytes go
// out as they are (a listing is for reading; --json is for exact values).
std::string ListingText(std::string_view value);

// A value between double quotes, for a person to read: as ListingText, and a double quote inside
// shows as \", so the quotes always mark where the value begins and ends.
std::string QuotedText(std::string_view value);

// A JSON string literal holding `value` exactly. A byte that is not part of well-formed UTF-8
// cannot be carried by JSON text; it is written as U+FFFD and `lossy` is set.
std::string JsonString(std::string_view value, bool& lossy);

}  // namespace orva::cli
