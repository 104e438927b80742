// Runs a piece of a test as an ordinary user, for the cases where permissions and ownership
// matter: root ignores permission bits, so such cases cannot fail for root. The users are ids
// that no account has, which the kernel treats like any other unprivileged user. POSIX only.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "test_support.h"

namespace orva::test {

// Two users with no privilege and no account, each with a group of its own.
inline constexpr uid_t kVictim = 61001;
inline constexpr uid_t kIntruder = 61002;

// Runs `action` in a child process as `user` (group of the same number, no other groups) and
// returns what it returned, or -1 when the child could not switch or did not end normally.
// Needs root; callers skip when RunningAsRoot() is false.
inline int RunAs(uid_t user, const std::function<int()>& action) {
  int channel[2];
  if (::pipe(channel) != 0) return -1;
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    ::close(channel[0]);
    int result = -1;
    if (::setgroups(0, nullptr) == 0 && ::setresgid(user, user, user) == 0 &&
        ::setresuid(user, user, user) == 0) {
      result = action();
    }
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

}  // namespace orva::test
