// The environment variables the companion reads (for backups, as GNU tools read them).
#pragma once

#include <optional>
#include <string>

namespace orva::cli {

// The value of the variable `name` as UTF-8; none when it is not set (or, on Windows, has no
// UTF-8 form, as such a value cannot be meant as a name).
std::optional<std::string> EnvironmentValue(const char* name);

}  // namespace orva::cli
