#include "test_support.h"

namespace orva::test {
std::filesystem::path Fixture(const std::string& name, const std::string& folder) {
  return std::filesystem::path(ORVA_TEST_DATA_DIR) / folder / name;
}
}  // namespace orva::test

#ifdef _WIN32
#include "platform/windows_api.h"

namespace orva::test {
namespace {

// Starts the Unix program of `command` in `folder`; Wine's handle of a Unix process is signalled
// at once and has no exit code, so callers wait for what it does instead.
bool StartUnix(const std::filesystem::path& folder, const std::string& command) {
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
  return true;
}

// Whether `folder` lists `name`, even as a link that leads nowhere.
bool Lists(const std::filesystem::path& folder, const std::string& name) {
  const std::wstring wide(name.begin(), name.end());
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW((folder.wstring() + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool listed = false;
  do {
    listed = listed || wide == found.cFileName;
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return listed;
}

bool AwaitListed(const std::filesystem::path& folder, const std::string& name, bool listed,
                 int tries = 1000) {
  for (int wait = 0; wait < tries; ++wait) {
    if (Lists(folder, name) == listed) return true;
    ::Sleep(10);
  }
  return false;
}

}  // namespace

UnixLink::UnixLink(const std::filesystem::path& folder, const std::string& target,
                   const std::string& name)
    : folder_(folder), name_(name) {
  made_ = StartUnix(folder, "/bin/ln -s " + target + " " + name) && AwaitListed(folder, name, true);
}

UnixLink::~UnixLink() {
  if (made_ && StartUnix(folder_, "/bin/rm -f " + name_)) AwaitListed(folder_, name_, false);
}

bool GiveToUnixUser(const std::filesystem::path& folder, const std::string& name, unsigned uid) {
  const std::string done = name + ".given";
  return StartUnix(folder, "/bin/sh -c \"/bin/chown " + std::to_string(uid) + " " + name +
                               " && : > " + done + "\"") &&
         AwaitListed(folder, done, true, 300) && StartUnix(folder, "/bin/rm -f " + done) &&
         AwaitListed(folder, done, false);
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
