// Runs a piece of a test as an ordinary user, for the cases where permissions and ownership
// matter: root ignores permission bits, so such cases cannot fail for root. The users are ids
// that no account has, which the kernel treats like any other unprivileged user.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#ifndef _WIN32
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#endif

#include "test_support.h"

namespace orva::test {

// True in the child process in which RunRestAsOrdinaryUser runs the rest of a test. The parent
// still runs its own tear-down, so what the child's tear-down would restore for the process (its
// working folder, say) is the parent's to restore: the ordinary user may not even enter it.
inline bool in_ordinary_user_child = false;

#ifdef _WIN32

// Windows has no permission bits that refuse their owner anything, so such a case cannot run.
inline bool RunRestAsOrdinaryUser(const std::vector<std::filesystem::path>& /*give*/ = {}) {
  [] { GTEST_SKIP() << "permission bits refuse nothing on Windows"; }();
  return true;
}

#else

// Two users with no privilege and no account, each with a group of its own.
inline constexpr uid_t kVictim = 61001;
inline constexpr uid_t kIntruder = 61002;
// A group of no account that tests make users members of.
inline constexpr gid_t kSharedGroup = 61003;

// Makes this process `user` (group of the same number, and `groups` besides); an errno value
// when it may not.
inline int SwitchToUser(uid_t user, const std::vector<gid_t>& groups = {}) {
  if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(user, user, user) != 0 ||
      ::setresuid(user, user, user) != 0) {
    return errno;
  }
  return 0;
}

// Runs `action` in a child process as `user` (group of the same number, and `groups` besides)
// and returns what it returned, or -1 when the child could not switch or did not end normally.
// Needs root; callers skip when RunningAsRoot() is false.
inline int RunAs(uid_t user, const std::function<int()>& action,
                 const std::vector<gid_t>& groups = {}) {
  int channel[2];
  if (::pipe(channel) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::close(channel[0]);
    int result = -1;
    if (SwitchToUser(user, groups) == 0) result = action();
    (void)!::write(channel[1], &result, sizeof result);
    ::_exit(0);  // no test framework teardown in the child
  }
  ::close(channel[1]);
  int result = -1;
  if (::read(channel[0], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) {
    result = -1;
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? result : -1;
}

// Runs `action` as `user` as RunAs does and returns the text it gave, or "(no result)" when the
// child could not switch or did not end normally. For what only the child can put into words: an
// error of the file layer that names a folder or a user is known by its text in the process that
// met it.
inline std::string RunAsForText(uid_t user, const std::function<std::string()>& action) {
  int channel[2];
  if (::pipe(channel) != 0) return "(no result)";
  const pid_t child = ::fork();
  if (child < 0) return "(no result)";
  if (child == 0) {
    ::close(channel[0]);
    if (SwitchToUser(user) == 0) {
      const std::string text = action();
      (void)!::write(channel[1], text.data(), text.size());
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return "(no result)";
  }
  return WIFEXITED(status) && !text.empty() ? text : "(no result)";
}

namespace other_user_detail {

// What the child reports, record by record: a kind ('F' failure, 'S' skip), the line, then the
// file name and the message, each as its length and its bytes.
inline void WriteAll(int fd, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) ::_exit(3);
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
}

inline void WriteText(int fd, const std::string& text) {
  const std::uint32_t size = static_cast<std::uint32_t>(text.size());
  WriteAll(fd, &size, sizeof size);
  WriteAll(fd, text.data(), text.size());
}

// Listens in the child: passes each failure and skip of the test to the parent, and ends the
// child once the test (its tear-down too) is over, before the framework goes on to the next.
class ChildReporter : public ::testing::EmptyTestEventListener {
 public:
  explicit ChildReporter(int fd) : fd_(fd) {}
  void OnTestPartResult(const ::testing::TestPartResult& result) override {
    if (!result.failed() && !result.skipped()) return;
    const char kind = result.skipped() ? 'S' : 'F';
    const std::int32_t line = result.line_number();
    WriteAll(fd_, &kind, 1);
    WriteAll(fd_, &line, sizeof line);
    WriteText(fd_, result.file_name() != nullptr ? result.file_name() : "");
    WriteText(fd_, result.message());
  }
  void OnTestEnd(const ::testing::TestInfo& /*test*/) override { ::_exit(0); }

 private:
  int fd_;
};

// Reads exactly `size` bytes; false at the end of the stream.
inline bool ReadAll(int fd, void* data, std::size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t got = ::read(fd, bytes, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

inline bool ReadText(int fd, std::string& text) {
  std::uint32_t size = 0;
  if (!ReadAll(fd, &size, sizeof size)) return false;
  text.resize(size);
  return ReadAll(fd, text.data(), size);
}

// Gives `root` and everything under it to `user`, links themselves rather than their targets.
inline void GiveTree(const std::filesystem::path& root, uid_t user) {
  ASSERT_EQ(::lchown(root.c_str(), user, user), 0) << root << ": " << std::strerror(errno);
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(root))) return;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    ASSERT_EQ(::lchown(item.path().c_str(), user, user), 0)
        << item.path() << ": " << std::strerror(errno);
  }
}

}  // namespace other_user_detail

// For a case that needs permission bits to refuse something. An ordinary user goes on with the
// test here (false). Root runs the rest of the test, its tear-down included, in a child process
// switched to kVictim, after giving it `give` (folders the fixture made, with all they hold);
// the child's failures and skips become this test's, and this gives true: the caller returns at
// once. Where root may not switch users, the case is skipped (true as well).
//   if (test::RunRestAsOrdinaryUser({temp_.path()})) return;
inline bool RunRestAsOrdinaryUser(const std::vector<std::filesystem::path>& give = {}) {
  if (!RunningAsRoot()) return false;
  for (const auto& folder : give) {
    other_user_detail::GiveTree(folder, kVictim);
    if (::testing::Test::HasFatalFailure()) return true;
  }
  int channel[2];
  if (::pipe(channel) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return true;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return true;
  }
  if (child == 0) {
    ::close(channel[0]);
    const std::int32_t switched = SwitchToUser(kVictim);
    other_user_detail::WriteAll(channel[1], &switched, sizeof switched);
    if (switched != 0) ::_exit(0);
    in_ordinary_user_child = true;
    ::testing::TestEventListeners& listeners = ::testing::UnitTest::GetInstance()->listeners();
    // The parent prints what the child reports; the child prints nothing itself.
    delete listeners.Release(listeners.default_result_printer());
    listeners.Append(new other_user_detail::ChildReporter(channel[1]));
    return false;  // the rest of the test runs here
  }
  ::close(channel[1]);
  std::int32_t switched = -1;
  const bool started = other_user_detail::ReadAll(channel[0], &switched, sizeof switched);
  bool skipped = false;
  std::string skip_message;
  char kind = 0;
  while (started && switched == 0 && other_user_detail::ReadAll(channel[0], &kind, 1)) {
    std::int32_t line = 0;
    std::string file;
    std::string message;
    if (!other_user_detail::ReadAll(channel[0], &line, sizeof line) ||
        !other_user_detail::ReadText(channel[0], file) ||
        !other_user_detail::ReadText(channel[0], message)) {
      break;
    }
    if (kind == 'S') {
      skipped = true;
      skip_message = message;
    } else {
      ADD_FAILURE_AT(file.c_str(), line) << "(as user " << kVictim << ") " << message;
    }
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!started || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    ADD_FAILURE() << "the part run as user " << kVictim << " did not end normally ("
                  << (WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                                          : "status " + std::to_string(status))
                  << ")";
  } else if (switched != 0) {
    [&] {
      GTEST_SKIP() << "permission bits refuse nothing to root, and this process may not switch "
                      "to another user: "
                   << std::strerror(switched);
    }();
  } else if (skipped) {
    [&] { GTEST_SKIP() << skip_message; }();
  }
  return true;
}

#endif

}  // namespace orva::test
