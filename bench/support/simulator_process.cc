/*
 * Forks the simulator with its standard output on a pipe, gathers that output as text and ends the
 * child in the destructor. The constructor starts it and waits for the ready word. Later waits
 * append to the same text, so a word that came earlier is found at once.
 */
#include "support/simulator_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

namespace talveros::bench {
namespace {

// fenk-sim is built beside talveros.
std::string simulator_binary() {
  std::string program = TALVEROS_BINARY;
  // Without a slash, rfind gives npos, and npos + 1 is 0: the bare name remains.
  return program.substr(0, program.rfind('/') + 1) + "fenk-sim";
}

}  // namespace

SimulatorProcess::SimulatorProcess(const std::string& dir, const std::vector<std::string>& extra) {
  int out[2];
  if (pipe(out) != 0) return;
  std::vector<std::string> args = {simulator_binary(), "--link", "COM1"};
  args.insert(args.end(), extra.begin(), extra.end());
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    close(out[0]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // While the parent holds the write end, read could not return 0 when the child exits.
  close(out[1]);
  out_ = out[0];
  // Non-blocking, so the inner read loop stops at a drained pipe instead of waiting past the
  // deadline.
  fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
  ready_ = pid_ > 0 && wait_for_output("bereit", std::chrono::seconds(5));
}

SimulatorProcess::~SimulatorProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
}

bool SimulatorProcess::wait_for_output(const std::string& text, std::chrono::milliseconds wait) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (text_.find(text) != std::string::npos) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{out_, POLLIN, 0};
    // Clamped at 0, because poll takes a negative time as no limit.
    if (poll(&p, 1, static_cast<int>(std::max<long>(left.count(), 0))) <= 0) {
      return text_.find(text) != std::string::npos;
    }
    char buf[4096];
    ssize_t n;
    bool closed = false;
    while ((n = read(out_, buf, sizeof buf)) > 0) text_.append(buf, static_cast<size_t>(n));
    if (n == 0) closed = true;
    if (closed) return text_.find(text) != std::string::npos;
  }
}

}  // namespace talveros::bench
