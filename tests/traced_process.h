// Programs run under strace, stopped or killed at a chosen system call, and started without
// waiting for them, for the tests of what a write leaves at each of its steps (POSIX only).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace orva::test {

inline bool HaveStrace() { return ::access("/usr/bin/strace", X_OK) == 0; }

// strace in front of `command`: tracing `calls` into `log` (or nowhere), with `inject` (see
// strace's -e inject) when given.
inline std::vector<std::string> Traced(const std::string& calls, const std::string& inject,
                                       const std::string& log,
                                       const std::vector<std::string>& command) {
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

// A program started without waiting for it, its output in files (or thrown away).
class Started {
 public:
  explicit Started(const std::vector<std::string>& command, const std::filesystem::path& folder,
                   const std::filesystem::path& out = "/dev/null",
                   const std::filesystem::path& err = "/dev/null") {
    std::vector<std::string> strings = command;
    std::vector<char*> argv;
    for (std::string& arg : strings) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  ~Started() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  pid_t pid() const { return pid_; }
  // The exit code, or -1 for a process that did not exit on its own.
  int Wait() {
    int status = 0;
    pid_t waited;
    while ((waited = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
};

inline std::string ProcFile(pid_t pid, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + name);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The process strace (`tracer`) runs, once it has stopped for good at the system call `call`;
// 0 when it did not within a minute.
inline pid_t WaitUntilStoppedAt(pid_t tracer, long call) {
  const std::string at = std::to_string(call) + " ";
  int steady = 0;
  for (int look = 0; look < 6000; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string children = ProcFile(tracer, "task/" + std::to_string(tracer) + "/children");
    const pid_t traced = children.empty() ? 0 : std::stoi(children);
    const bool stopped = traced > 0 &&
                         ProcFile(traced, "status").find("State:\tt") != std::string::npos &&
                         ProcFile(traced, "syscall").rfind(at, 0) == 0;
    steady = stopped ? steady + 1 : 0;
    if (steady == 20) return traced;
  }
  return 0;
}

}  // namespace orva::test
