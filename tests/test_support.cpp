#include "test_support.h"

#ifdef _WIN32
namespace orva::test {
bool RunningAsRoot() { return false; }
}  // namespace orva::test
#else
#include <unistd.h>
namespace orva::test {
bool RunningAsRoot() { return ::geteuid() == 0; }
}  // namespace orva::test
#endif
