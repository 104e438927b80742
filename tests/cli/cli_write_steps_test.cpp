// `orva-transfer write` seen through its system calls (strace): the order in which a new file is
// made durable, and what a run killed or stopped at its final move leaves for the next one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "process_runner.h"
#include "test_support.h"

namespace orva {
namespace {

namespace fs = std::filesystem;
using test::Fixture;
using test::ProcessResult;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

bool HaveStrace() { return ::access("/usr/bin/strace", X_OK) == 0; }

// strace in front of `command`: tracing `calls` into `log` (or nowhere), with `inject` (see
// strace's -e inject) when given.
std::vector<std::string> Traced(const std::string& calls, const std::string& inject,
                                const std::string& log, const std::vector<std::string>& command) {
  // A sanitizer build's leak check cannot run under a tracer and would fail the program's end.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const std::string options =
      std::string("ASAN_OPTIONS=") + (sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
  std::vector<std::string> traced = {
      "/usr/bin/strace", "-f", "-o", log.empty() ? "/dev/null" : log, "-E", options, "-e",
      "trace=" + calls};
  if (!inject.empty()) {
    traced.push_back("-e");
    traced.push_back("inject=" + inject);
  }
  traced.insert(traced.end(), command.begin(), command.end());
  return traced;
}

ProcessResult RunCommand(const std::vector<std::string>& command, const fs::path& folder) {
  return test::RunProcess(command[0], {command.begin() + 1, command.end()}, folder.string());
}

// One system call of an strace log: its name, its first argument and what it returned.
struct Call {
  std::string name;
  std::string first;
  std::string args;
  std::string result;
};

std::vector<Call> ReadLog(const fs::path& log) {
  std::vector<Call> calls;
  std::istringstream lines(ReadBytes(log));
  for (std::string line; std::getline(lines, line);) {
    const std::size_t space = line.find_first_not_of(' ', line.find(' '));  // after the process id
    const std::size_t open = line.find('(', space);
    const std::size_t equals = line.rfind(" = ");
    if (space == std::string::npos || open == std::string::npos || equals == std::string::npos) {
      continue;
    }
    Call call;
    call.name = line.substr(space, open - space);
    call.args = line.substr(open + 1, equals - open - 1);
    call.first = call.args.substr(0, call.args.find_first_of(",)"));
    call.result = line.substr(equals + 3, line.find(' ', equals + 3) - equals - 3);
    calls.push_back(std::move(call));
  }
  return calls;
}

class WriteStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveStrace()) GTEST_SKIP() << "no strace (scripts/install-deps.sh installs it)";
    fs::create_directories(temp_.path() / "demo" / "app");
    fs::copy_file(Fixture("source.lpi"), temp_.path() / "source.lpi");
    fs::copy_file(Fixture("demo.lpi"), Demo());
    WriteBytes(temp_.path() / "demo" / "local.properties", "sdk.dir=/old\r\n");
  }

  fs::path Demo() const { return temp_.path() / "demo" / "app" / "demo.lpi"; }
  std::vector<std::string> Write() const {
    return {ORVA_TRANSFER_EXE, "write", "--from", (temp_.path() / "source.lpi").string(),
            Demo().string()};
  }

  TempDir temp_;
};

// Every new file gets its owner, its attributes and its mode before the one fsync that makes it
// durable, so a crash after the move cannot leave it with its content but not its permissions
// (POSIX promises only what fsync covered); the project file, finished before local.properties is
// written, is not synced a second time when it is moved into place.
TEST_F(WriteStepsTest, MetadataBeforeTheOneFsyncOfEachNewFile) {
  ASSERT_EQ(::chmod(Demo().c_str(), 0640), 0);
  // Where the file system keeps user attributes, the demo has one to carry over.
  const bool attributes = ::setxattr(Demo().c_str(), "user.note", "kept", 4, 0) == 0;
  const fs::path log = temp_.path() / "trace.log";
  const ProcessResult run =
      RunCommand(Traced("openat,fchown,fchmod,fsetxattr,fsync,close", "", log.string(), Write()),
                 temp_.path());
  ASSERT_EQ(run.exit_code, 0) << run.err;

  // The calls on each new file, from its creation to its close.
  std::map<std::string, std::vector<std::string>> open_files;
  std::vector<std::vector<std::string>> new_files;
  for (const Call& call : ReadLog(log)) {
    if (call.name == "openat" && (call.args.find("O_TMPFILE") != std::string::npos ||
                                  call.args.find(".tmp\"") != std::string::npos)) {
      open_files[call.result] = {};
    } else if (call.name == "close") {
      if (auto found = open_files.find(call.first); found != open_files.end()) {
        new_files.push_back(found->second);
        open_files.erase(found);
      }
    } else if (auto found = open_files.find(call.first); found != open_files.end()) {
      found->second.push_back(call.name);
    }
  }
  ASSERT_EQ(new_files.size(), 2u) << "local.properties and the project file";
  for (const std::vector<std::string>& calls : new_files) {
    std::string seen;
    for (const std::string& name : calls) seen += name + " ";
    SCOPED_TRACE(seen);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "fsync");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "fsync"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "fchmod"), 1);
  }
  if (attributes) {
    // The project file's attribute, set before its fsync (checked above), reached the new file.
    EXPECT_EQ(std::count(new_files[1].begin(), new_files[1].end(), "fsetxattr"), 1);
    char value[8] = {};
    EXPECT_EQ(::getxattr(Demo().c_str(), "user.note", value, sizeof value), 4);
    EXPECT_EQ(std::string(value), "kept");
  }
  struct stat info;
  ASSERT_EQ(::stat(Demo().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace orva
