#include "platform/stop_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

#include "platform/fd_wake_posix.h"

namespace talveros {
namespace {

volatile std::sig_atomic_t g_stop_code = 0;
// The self-pipe: the handler writes one byte, and every wait polling the read end wakes.
int g_pipe[2] = {-1, -1};

void note_stop(int code) {
  if (g_stop_code == 0) g_stop_code = code;
  if (g_pipe[1] >= 0) {
    char byte = 1;
    ssize_t ignored = ::write(g_pipe[1], &byte, 1);
    (void)ignored;
  }
}

void on_stop_signal(int sig) { note_stop(128 + sig); }

void make_pipe() {
  if (g_pipe[0] >= 0) return;
  if (::pipe(g_pipe) != 0) return;
  for (int fd : g_pipe) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
}

class StopWatch final : public KeyWatch {
 public:
  bool key_pending() override { return g_stop_code != 0; }
  KeyCode take_key() override { return g_stop_code != 0 ? KEY_ESC : 0; }
  WakeSource* wake() override {
    make_pipe();
    if (g_pipe[0] < 0) return nullptr;
    if (!wake_) wake_ = new FdWakeSource(g_pipe[0]);
    return wake_;
  }

 private:
  FdWakeSource* wake_ = nullptr;  // lives as long as the program
};

}  // namespace

void install_stop_request() {
  make_pipe();
  struct sigaction sa = {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_stop_signal;
  sa.sa_flags = 0;  // no SA_RESTART: a read of the production loop's answer ends with EINTR
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &sa, nullptr);
  // A pipe reader that goes away (| head) must give an error, not kill the run mid-line.
  signal(SIGPIPE, SIG_IGN);
}

int stop_requested() { return g_stop_code; }

KeyWatch& stop_key_watch() {
  static StopWatch watch;
  return watch;
}

bool is_terminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

}  // namespace talveros
