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
struct termios g_raw_mode;
volatile sig_atomic_t g_have_modes = 0;  // both modes above are known
volatile sig_atomic_t g_raw_active = 0;  // raw mode and the alternate screen are on now
volatile sig_atomic_t g_owned = 0;       // the program uses the terminal (until the final restore)
int g_resize_pipe[2] = {-1, -1};

constexpr char kEnterScreen[] = "\x1b[?1049h";
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// Wakes the key wait, which then looks at the size and paints the picture again.
void request_repaint() {
  char c = 1;
  if (g_resize_pipe[1] >= 0) (void)!::write(g_resize_pipe[1], &c, 1);
}

void on_resize(int) {
  int saved = errno;
  request_repaint();
  errno = saved;
}

// The two steps below use only async-signal-safe calls: the stop and continue handlers run them.
void enter_raw_mode() {
  if (g_have_modes) tcsetattr(0, TCSAFLUSH, &g_raw_mode);
  write_all(1, kEnterScreen, sizeof kEnterScreen - 1);
  g_raw_active = 1;
}

void leave_raw_mode() {
  if (!g_raw_active) return;
  g_raw_active = 0;
  write_all(1, kLeaveScreen, sizeof kLeaveScreen - 1);
  if (g_have_modes) tcsetattr(0, TCSADRAIN, &g_saved_mode);
}

// Continued (after a stop, or a stray SIGCONT): the shell may have changed the terminal's mode
// meanwhile, so raw mode and the alternate screen are set up again and the picture follows.
void on_continue(int) {
  int saved = errno;
  if (g_owned) {
    enter_raw_mode();
    request_repaint();
  }
  errno = saved;
}

void on_stop(int) {
  int saved = errno;
  leave_raw_mode();  // the shell gets its terminal back as it left it
  // Stop with the default action; continued, the program carries on from here.
  struct sigaction dfl = {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction mine;
  sigaction(SIGTSTP, &dfl, &mine);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
  ::raise(SIGTSTP);
  sigprocmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  // Where stopping is not allowed (a process group without a shell to continue it), the kernel
  // drops the stop and no SIGCONT comes: the program simply goes on.
  if (g_owned && !g_raw_active) {
    enter_raw_mode();
    request_repaint();
  }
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
  if (tcgetattr(0, &g_saved_mode) == 0) {
    struct termios raw = g_saved_mode;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    g_raw_mode = raw;
    g_have_modes = 1;
  }
  g_owned = 1;
  enter_raw_mode();

  struct sigaction sa = {};
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_resize;
  sigaction(SIGWINCH, &sa, nullptr);
  // The continue handler runs whole, a stop held back until it is done; the stop handler must let
  // it run, since the program is continued while it sits inside the stop handler.
  sigaddset(&sa.sa_mask, SIGTSTP);
  sigaddset(&sa.sa_mask, SIGCONT);
  sa.sa_handler = on_continue;
  sigaction(SIGCONT, &sa, nullptr);
  sigdelset(&sa.sa_mask, SIGCONT);
  sa.sa_handler = on_stop;
  sigaction(SIGTSTP, &sa, nullptr);
}

PosixTerminal::~PosixTerminal() { restore(); }

void PosixTerminal::restore() { restore_terminal(); }

void restore_terminal() {
  g_owned = 0;
  leave_raw_mode();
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
