#include "test_support.h"

namespace orva::test {
std::filesystem::path Fixture(const std::string& name, const std::string& folder) {
  return std::filesystem::path(ORVA_TEST_DATA_DIR) / folder / name;
}
}  // namespace orva::test

#ifdef _WIN32
namespace orva::test {
bool RunningAsRoot() { return false; }
// Windows has no permission bits that refuse anything (the read-only attribute, which the owner
// write bit maps to, is checked by the file layer itself).
bool PermissionsIgnored() { return true; }
}  // namespace orva::test
#else
#include <unistd.h>
namespace orva::test {
bool RunningAsRoot() { return ::geteuid() == 0; }
bool PermissionsIgnored() { return RunningAsRoot(); }
}  // namespace orva::test
#endif
