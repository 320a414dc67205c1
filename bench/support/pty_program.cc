/*
 * Runs a program in a child process on its own pseudo-terminal and plays the user: it sends keys
 * and collects what is painted. All reading goes through pump(), which appends to output_ and
 * stamps last_output_; waiting for a text, for silence or for the exit is built on it. Output is
 * gathered only during such calls. Once quit() has reaped the child, exited_ keeps the destructor
 * from signalling a process id that may belong to another process.
 */
#include "support/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <stdexcept>

namespace talveros::bench {

PtyProgram::PtyProgram(const std::string& program, const std::string& dir, int rows, int cols) {
  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  // Taken before the fork, so start-up times include fork and exec.
  launched_ = Clock::now();
  last_output_ = launched_;
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execv(program.c_str(), argv);
    // _exit skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  // Lets pump() read until nothing is left instead of blocking.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

// Returns false once reading has ended; a time-out still returns true.
bool PtyProgram::pump(int timeout_ms) {
  struct pollfd p = {master_, POLLIN, 0};
  int n = poll(&p, 1, timeout_ms);
  if (n <= 0) return true;
  char buf[16384];
  for (;;) {
    ssize_t got = read(master_, buf, sizeof buf);
    if (got > 0) {
      last_output_ = Clock::now();
      output_.append(buf, static_cast<size_t>(got));
      continue;
    }
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) return true;
    return false;  // EIO: the program closed its side
  }
}

bool PtyProgram::wait_for(std::string_view text, std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  // Searches everything since the start, so a text painted earlier matches at once.
  while (output_.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    if (!pump(static_cast<int>(std::min<long>(left.count(), 50)))) {
      // The last pump may have brought the text just before the program ended.
      return output_.find(text) != std::string::npos;
    }
  }
  return true;
}

size_t PtyProgram::read_until_quiet(std::chrono::milliseconds quiet, std::chrono::milliseconds limit) {
  size_t before = output_.size();
  auto deadline = Clock::now() + limit;
  for (;;) {
    size_t seen = output_.size();
    if (!pump(static_cast<int>(quiet.count()))) break;
    // Each new chunk restarts the quiet period: with 60 ms and output at 10 and 40 ms, this
    // returns at about 100 ms. Callers therefore time with last_output(). The limit ends the loop
    // when output never pauses.
    if (output_.size() == seen || Clock::now() > deadline) break;
  }
  return output_.size() - before;
}

void PtyProgram::send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return;
    }
    // A write may take only part: after 2 of 5 bytes, the loop sends the other 3.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

int PtyProgram::quit() {
  read_until_quiet();
  send("\x1b");
  read_until_quiet();  // the question must be up before J, or ESC J would be one key
  send("J");
  auto deadline = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      // Death by a signal is told as in a shell: signal 9 gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Keeps reading, so the program can't block on a full terminal while it exits.
    pump(20);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  exited_ = true;
  return -1;
}

}  // namespace talveros::bench
