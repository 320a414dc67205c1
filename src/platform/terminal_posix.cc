#include "platform/terminal_posix.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>

namespace talveros {
namespace {

// State the signal handlers need; plain globals because handlers can reach nothing else.
struct termios g_saved_mode;
volatile sig_atomic_t g_raw_active = 0;
int g_resize_pipe[2] = {-1, -1};

constexpr char kEnterScreen[] = "\x1b[?1049h";
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

void on_resize(int) {
  int saved = errno;
  char c = 1;
  if (g_resize_pipe[1] >= 0) (void)!::write(g_resize_pipe[1], &c, 1);
  errno = saved;
}

void drain_resize_pipe() {
  char buf[64];
  while (g_resize_pipe[0] >= 0 && ::read(g_resize_pipe[0], buf, sizeof buf) > 0) {
  }
}

}  // namespace

void write_all(int fd, const char* data, size_t len) {
  while (len > 0) {
    ssize_t n = ::write(fd, data, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd p = {fd, POLLOUT, 0};
        ::poll(&p, 1, 100);
        continue;
      }
      return;
    }
    data += n;
    len -= static_cast<size_t>(n);
  }
}

bool PosixTerminal::is_terminal() { return ::isatty(0) && ::isatty(1); }

PosixTerminal::PosixTerminal() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);

  if (::pipe(g_resize_pipe) == 0) {
    for (int fd : g_resize_pipe) {
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  struct sigaction sa = {};
  sa.sa_handler = on_resize;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);

  if (tcgetattr(0, &g_saved_mode) == 0) {
    struct termios raw = g_saved_mode;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(0, TCSAFLUSH, &raw);
    g_raw_active = 1;
  }
  write_all(1, kEnterScreen, sizeof kEnterScreen - 1);
}

PosixTerminal::~PosixTerminal() { restore(); }

void PosixTerminal::restore() { restore_terminal(); }

void restore_terminal() {
  if (!g_raw_active) return;
  g_raw_active = 0;
  write_all(1, kLeaveScreen, sizeof kLeaveScreen - 1);
  tcsetattr(0, TCSADRAIN, &g_saved_mode);
}

void PosixTerminal::write(std::string_view bytes) { write_all(1, bytes.data(), bytes.size()); }

size_t PosixTerminal::read(char* buf, size_t cap, int timeout_ms) {
  for (;;) {
    struct pollfd p[2] = {{0, POLLIN, 0}, {g_resize_pipe[0], POLLIN, 0}};
    int n = ::poll(p, g_resize_pipe[0] >= 0 ? 2 : 1, timeout_ms);
    if (n < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    if (n == 0) return 0;
    if (p[1].revents & POLLIN) return 0;  // size changed: the caller looks at take_resize()
    if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
      // The terminal went away: there is no user left to answer, end as on a hang-up.
      ::raise(SIGHUP);
      return 0;
    }
    ssize_t got = ::read(0, buf, cap);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ::raise(SIGHUP);
      return 0;
    }
    return static_cast<size_t>(got);
  }
}

bool PosixTerminal::input_pending() {
  struct pollfd p = {0, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

void PosixTerminal::discard_input() { tcflush(0, TCIFLUSH); }

TerminalSize PosixTerminal::size() const {
  struct winsize ws = {};
  if (ioctl(1, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    return {ws.ws_row, ws.ws_col};
  }
  return {};
}

bool PosixTerminal::take_resize() {
  char c;
  bool changed = g_resize_pipe[0] >= 0 && ::read(g_resize_pipe[0], &c, 1) == 1;
  if (changed) drain_resize_pipe();
  return changed;
}

}  // namespace talveros
