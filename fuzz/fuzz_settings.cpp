// Any bytes as a settings file: reading must give a model, never a crash or a hang, and the
// file the store writes from that model must read back to a model that writes the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string first = orva::IniFile::Parse(bytes).Serialise();
  const std::string second = orva::IniFile::Parse(first).Serialise();
  if (first != second) {
    std::fprintf(stderr, "written settings do not read back the same\n");
    std::abort();
  }
  return 0;
}
