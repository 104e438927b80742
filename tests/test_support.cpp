#include "test_support.h"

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
