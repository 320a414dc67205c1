/*
 * Forks a child whose standard output and error go to two temporary files, waits for it under a
 * time limit and then reads both files back. With files instead of pipes, a child that writes a
 * lot does not block before the parent starts to read. The exit code stays -1 unless the child
 * exits by itself.
 */
#include "testing/captured_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace talveros::testing {
namespace {

std::string read_back(int fd) {
  std::string text;
  char buf[4096];
  // The child wrote through the same open file description, so the shared offset stands at the end
  // of its output.
  lseek(fd, 0, SEEK_SET);
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return text;
}

int scratch_file() {
  FILE* f = std::tmpfile();
  if (!f) return -1;
  // The duplicate keeps the file's data reachable after fclose; the file is gone once the last
  // descriptor closes.
  int fd = dup(fileno(f));
  std::fclose(f);
  return fd;
}

}  // namespace

CapturedRun run_captured(const std::string& program, const std::vector<std::string>& args,
                         const std::function<bool()>& prepare, std::chrono::milliseconds limit) {
  CapturedRun run;
  int out = scratch_file(), err = scratch_file();
  if (out < 0 || err < 0) return run;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid < 0) return run;
  if (pid == 0) {
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (prepare && !prepare()) _exit(PREPARE_FAILED);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  // A pidfd lets the wait block with a time limit instead of polling waitpid.
  int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd >= 0) {
    pollfd p{pidfd, POLLIN, 0};
    // poll gives 0 only when the limit has passed. The waitpid below then reaps a killed child,
    // which is no normal exit, so exit_code stays -1.
    if (poll(&p, 1, static_cast<int>(limit.count())) == 0) kill(pid, SIGKILL);
    close(pidfd);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.out = read_back(out);
  run.err = read_back(err);
  return run;
}

}  // namespace talveros::testing
