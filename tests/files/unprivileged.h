#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

namespace tamo::test {

// Runs `check` in a child process, so limits it sets stay there. With `dropRoot` a child of a
// test run as root first gives up root, so that file permissions apply to it. Returns the
// child's exit status: `check`'s result, or 100 when root could not be given up.
inline int runInChild(const std::function<int()>& check, bool dropRoot) {
  const pid_t child = fork();
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (dropRoot && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      std::_Exit(100);
    }
    std::_Exit(check());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tamo::test
