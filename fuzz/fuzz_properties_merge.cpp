// Any bytes as an old local.properties (or "SDK\0NDK\0FILE", with the two paths first): the merge
// must never crash, its result must read as the old entries with the two new paths, keep every
// other byte, and hold still when merged again (fuzz/properties_merge_check.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "properties_merge_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault =
      orva::fuzz::PropertiesMergeFault(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!fault.empty()) {
    std::fprintf(stderr, "%s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
