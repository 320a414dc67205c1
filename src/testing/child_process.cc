/*
 * Forks so that limits and user ids set inside body end with the child, whose exit status carries
 * the result back.
 */
#include "testing/child_process.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace talveros::testing {

int run_in_child(const std::function<int()>& body) {
  // Otherwise the child would inherit unwritten stdio text and could print it a second time.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(body() & 0xFF);
  if (pid < 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void limit_file_size(rlim_t bytes) {
  // By default this signal would kill the process before write could return EFBIG.
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_FSIZE, &limit);
}

bool drop_root() {
  constexpr gid_t NOBODY = 65534;
  // Groups go first, because changing them needs the root rights that setuid gives up.
  return setgroups(0, nullptr) == 0 && setgid(NOBODY) == 0 && setuid(NOBODY) == 0 && geteuid() == NOBODY;
}

}  // namespace talveros::testing
