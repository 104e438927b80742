// The oracle of the settings file's read and write, shared by its fuzz target and by the test
// that replays the fuzz corpus and the crash inputs kept in tests/data/.
#pragma once

#include <string>
#include <string_view>

#include "ini_file.h"

namespace orva::fuzz {

// Any bytes as a settings file: reading must give a model, never a crash or a hang, and the
// file the store writes from that model must read back to a model that writes the same bytes.
// Empty when that holds, else what failed.
inline std::string SettingsFault(std::string_view input) {
  const std::string first = IniFile::Parse(input).Serialise();
  const std::string second = IniFile::Parse(first).Serialise();
  if (first != second) return "written settings do not read back the same\n" + first;
  return {};
}

}  // namespace orva::fuzz
