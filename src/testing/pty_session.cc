#include "testing/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <algorithm>
#include <stdexcept>

namespace talveros::testing {

using Clock = std::chrono::steady_clock;

PtySession::PtySession(const std::string& program, const std::vector<std::string>& args,
                       const std::string& dir, int rows, int cols)
    : screen_(rows, cols) {
  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  pid_ = forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ < 0) throw std::runtime_error("forkpty failed");
  if (pid_ == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtySession::~PtySession() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool PtySession::pump(int timeout_ms) {
  struct pollfd p = {master_, POLLIN, 0};
  int n = poll(&p, 1, timeout_ms);
  if (n <= 0) return true;
  char buf[8192];
  for (;;) {
    ssize_t got = read(master_, buf, sizeof buf);
    if (got > 0) {
      output_.append(buf, static_cast<size_t>(got));
      screen_.feed(std::string_view(buf, static_cast<size_t>(got)));
      continue;
    }
    if (got < 0 && errno == EAGAIN) return true;
    return false;  // EIO: the program closed its side
  }
}

bool PtySession::wait_until(const std::function<bool(const VtermScreen&)>& pred,
                            std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  for (;;) {
    if (pred(screen_)) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    if (!pump(static_cast<int>(std::min<long>(left.count(), 50)))) {
      return pred(screen_);
    }
  }
}

bool PtySession::wait_for_text(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until([&](const VtermScreen& s) { return s.contains(text); }, timeout);
}

void PtySession::settle(std::chrono::milliseconds quiet) {
  auto deadline = Clock::now() + std::chrono::seconds(10);
  for (;;) {
    size_t before = output_.size();
    if (!pump(static_cast<int>(quiet.count()))) return;
    if (output_.size() == before || Clock::now() > deadline) return;
  }
}

void PtySession::send(std::string_view bytes) {
  settle();
  while (!bytes.empty()) {
    ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void PtySession::resize(int rows, int cols) {
  struct winsize ws = {};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &ws);
}

void PtySession::signal(int sig) { kill(pid_, sig); }

int PtySession::wait_exit(std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!exited_) {
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      exited_ = true;
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (Clock::now() > deadline) return -1;
    pump(20);
  }
  pump(0);
  return status_;
}

}  // namespace talveros::testing
