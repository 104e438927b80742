#include "test_support.h"

#ifdef _WIN32
namespace orva::test {
// Windows has no permission bits that refuse anything (the read-only attribute, which the owner
// write bit maps to, is checked by the file layer itself), so like root it ignores them.
bool RunningAsRoot() { return true; }
}  // namespace orva::test
#else
#include <unistd.h>
namespace orva::test {
bool RunningAsRoot() { return ::geteuid() == 0; }
}  // namespace orva::test
#endif
