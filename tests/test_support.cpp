#include "test_support.h"

namespace orva::test {
std::filesystem::path Fixture(const std::string& name, const std::string& folder) {
  return std::filesystem::path(ORVA_TEST_DATA_DIR) / folder / name;
}
}  // namespace orva::test

#ifdef _WIN32
#include <windows.h>

namespace orva::test {
bool MakeUnixLink(const std::filesystem::path& folder, const std::string& target,
                  const std::string& link) {
  // Plain ASCII names only, so that no quoting or code page stands between the two programs.
  std::string command = "/bin/ln -s " + target + " " + link;
  std::wstring wide(command.begin(), command.end());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        folder.c_str(), &startup, &process)) {
    return false;
  }
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  // Wine's handle of a Unix process is signalled at once and has no exit code: the link is
  // awaited instead.
  for (int wait = 0; wait < 1000; ++wait) {
    std::error_code ignored;
    if (std::filesystem::exists(folder / link, ignored)) return true;
    ::Sleep(10);
  }
  return false;
}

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
