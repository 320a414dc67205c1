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

#include "platform/held_signals_posix.h"

namespace talveros {
namespace {

// State the signal handlers need; plain globals because handlers can reach nothing else.
struct termios g_saved_mode;
struct termios g_raw_mode;
volatile sig_atomic_t g_have_modes = 0;  // both modes above are known
volatile sig_atomic_t g_owned = 0;       // the program uses the terminal (until the final restore)
int g_suspend_key = -1;                  // the user's suspend key (stty susp), -1: none
int g_resize_pipe[2] = {-1, -1};

// What the program has done to the terminal. CHANGING marks a switch begun and not finished: the
// terminal may be anything between the two modes, and a restore undoes it all. Every switch runs
// with the asynchronous signals held (HeldSignals), so a handler never sees one half done; only a
// fault in between could, and the mark makes its handler restore as well.
enum TerminalState : sig_atomic_t { AS_FOUND = 0, CHANGING = 1, RAW = 2 };
volatile sig_atomic_t g_state = AS_FOUND;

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

void set_mode(int when, const struct termios& mode) {
  while (tcsetattr(0, when, &mode) != 0 && errno == EINTR) {
  }
}

// The two switches below use only async-signal-safe calls: the stop and continue handlers run them.
// Raw mode is entered anew also when it is on already: after a stop the shell may have changed the
// terminal's mode, and the program cannot tell.
void enter_raw_mode() {
  HeldSignals held;
  g_state = CHANGING;
  if (g_have_modes) set_mode(TCSAFLUSH, g_raw_mode);
  write_all(1, kEnterScreen, sizeof kEnterScreen - 1);
  g_state = RAW;
}

void leave_raw_mode() {
  HeldSignals held;
  if (g_state == AS_FOUND) return;
  g_state = CHANGING;
  write_all(1, kLeaveScreen, sizeof kLeaveScreen - 1);
  if (g_have_modes) set_mode(TCSADRAIN, g_saved_mode);
  g_state = AS_FOUND;
}

// Continued (after a stop, or a stray SIGCONT): raw mode and the alternate screen are set up again
// and the picture follows.
void on_continue(int) {
  int saved = errno;
  if (g_owned) {
    enter_raw_mode();
    request_repaint();
  }
  errno = saved;
}

// Runs with every asynchronous signal held (its sa_mask): a quit that comes meanwhile waits until
// the terminal is in a known state again, and so does the SIGCONT that continues the program.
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
  ::raise(SIGTSTP);  // held until the line below lets it through
  pthread_sigmask(SIG_UNBLOCK, &tstp, nullptr);
  pthread_sigmask(SIG_BLOCK, &tstp, nullptr);
  sigaction(SIGTSTP, &mine, nullptr);
  // Continued, the SIGCONT waits behind this handler, and its handler sets the terminal up. Where
  // stopping is not allowed (a process group without a shell to continue it), the kernel drops
  // the stop and no SIGCONT comes: the program goes on here and sets it up itself.
  sigset_t pending;
  sigpending(&pending);
  if (g_owned && !sigismember(&pending, SIGCONT)) {
    enter_raw_mode();
    request_repaint();
  }
  errno = saved;
}

// Takes the suspend key out of the bytes read and stops the program once for it, as the terminal
// would have done outside raw mode. Returns how many bytes are left.
size_t take_suspend_keys(char* buf, size_t len) {
  if (g_suspend_key < 0) return len;
  size_t kept = 0;
  bool suspend = false;
  for (size_t i = 0; i < len; ++i) {
    if (static_cast<unsigned char>(buf[i]) == g_suspend_key)
      suspend = true;
    else
      buf[kept++] = buf[i];
  }
  if (suspend) ::raise(SIGTSTP);
  return kept;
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

bool has_program_terminal() { return ::isatty(0) && ::isatty(1); }

PosixTerminal::PosixTerminal() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);

  // Start-up is one switch: a signal meanwhile finds either the terminal as it was or the program's
  // mode with its handlers in place.
  HeldSignals held;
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
    // Raw mode turns the terminal's own suspend key off; the program takes it over, as full-screen
    // programs do (the user's key, Ctrl-Z unless stty says otherwise).
    cc_t susp = g_saved_mode.c_cc[VSUSP];
    if ((g_saved_mode.c_lflag & ISIG) && susp != _POSIX_VDISABLE) g_suspend_key = susp;
  }

  struct sigaction sa = {};
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = on_resize;
  sigaction(SIGWINCH, &sa, nullptr);
  // The stop and continue handlers run whole, everything asynchronous held back until they are
  // done (see on_stop).
  sa.sa_mask = asynchronous_signals();
  sa.sa_handler = on_continue;
  sigaction(SIGCONT, &sa, nullptr);
  sa.sa_handler = on_stop;
  sigaction(SIGTSTP, &sa, nullptr);

  g_owned = 1;
  enter_raw_mode();
}

PosixTerminal::~PosixTerminal() { restore_terminal(); }

void restore_terminal() {
  HeldSignals held;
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
    size_t keys = take_suspend_keys(buf, static_cast<size_t>(got));
    if (keys > 0) return keys;
    // Only the suspend key came: the program has been stopped and continued meanwhile, and the
    // repaint that the continue asked for wakes this wait.
  }
}

bool PosixTerminal::input_pending() {
  struct pollfd p = {0, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

void PosixTerminal::discard_input() {
  // Read and dropped rather than flushed: a suspend key among the type-ahead still suspends.
  char buf[256];
  struct pollfd p = {0, POLLIN, 0};
  while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    ssize_t got = ::read(0, buf, sizeof buf);
    if (got <= 0) break;
    take_suspend_keys(buf, static_cast<size_t>(got));
  }
}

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
