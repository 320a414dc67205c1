// The modem-line shim: a shared library preloaded (LD_PRELOAD) into a program that drives a serial
// port, which gives one named pty the modem lines a pty lacks. Built with the tests only, never
// installed. For that pty (and no other descriptor) it answers
//   TIOCMGET              CTS as fenk-sim holds it, DSR and CD on, DTR/RTS as last set
//   TIOCMSET/BIS/BIC      DTR and RTS, seen by fenk-sim, which sends nothing while either is off
//   TIOCOUTQ              the bytes the program wrote that fenk-sim has not read yet
//   tcdrain               returns once fenk-sim has read everything written (or the pty hangs up,
//                         or nothing has been read for 2 s: TALVEROS_MODEM_DRAIN_STALL_MS)
// and counts what the program writes to it. Everything else goes to the system unchanged.
//
// Environment (both needed; without them the shim does nothing):
//   TALVEROS_MODEM_TTY    the pty, by any path that leads to it (a COM1 symlink, /dev/pts/N); it
//                         is looked up at every request, so a pty replaced under a symlink counts
//   TALVEROS_MODEM_STATE  the file shared with fenk-sim --modem-lines FILE (created if missing)
// Optional: TALVEROS_MODEM_DRAIN_STALL_MS, how long tcdrain waits for a far end that reads nothing
// (default 2000). The state's layout and its wake FIFO are in sim/modem_lines.h.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "modem_lines.h"

namespace {

using fenk::SharedModemLines;

using IoctlFn = int (*)(int, unsigned long, ...);
using WriteFn = ssize_t (*)(int, const void*, size_t);
using TcdrainFn = int (*)(int);

template <typename Fn>
Fn next_symbol(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

IoctlFn real_ioctl() {
  static IoctlFn fn = next_symbol<IoctlFn>("ioctl");
  return fn;
}
WriteFn real_write() {
  static WriteFn fn = next_symbol<WriteFn>("write");
  return fn;
}
TcdrainFn real_tcdrain() {
  static TcdrainFn fn = next_symbol<TcdrainFn>("tcdrain");
  return fn;
}

// The shared state, mapped at the first request for the pty and again only if the environment
// names another file; nullptr without the environment.
SharedModemLines* shared_lines() {
  static SharedModemLines* lines = nullptr;
  static char mapped_path[4096];
  // A program may talk to its port from several threads (ser2net does; the tests start it only
  // with a configuration of their own, `ser2net -c FILE`, that names no /dev/ttyS*).
  static std::mutex mapping;
  std::lock_guard<std::mutex> hold(mapping);
  const char* path = getenv("TALVEROS_MODEM_STATE");
  if (!path || !*path || std::strlen(path) >= sizeof mapped_path) return nullptr;
  if (lines && std::strcmp(path, mapped_path) == 0) return lines;
  if (lines) munmap(lines, sizeof(SharedModemLines));
  lines = nullptr;
  int fd = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  struct stat st;
  bool sized = fstat(fd, &st) == 0 && (st.st_size >= static_cast<off_t>(sizeof(SharedModemLines)) ||
                                        ftruncate(fd, sizeof(SharedModemLines)) == 0);
  void* map = sized ? mmap(nullptr, sizeof(SharedModemLines), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
  close(fd);
  if (map == MAP_FAILED) return nullptr;
  std::strcpy(mapped_path, path);
  lines = static_cast<SharedModemLines*>(map);
  return lines;
}

// Whether fd is the named pty (compared by device number).
bool is_named_tty(int fd) {
  const char* tty = getenv("TALVEROS_MODEM_TTY");
  if (!tty || !*tty) return false;
  struct stat named, of_fd;
  if (fstat(fd, &of_fd) != 0 || !S_ISCHR(of_fd.st_mode)) return false;
  if (stat(tty, &named) != 0 || !S_ISCHR(named.st_mode)) return false;
  return of_fd.st_rdev == named.st_rdev && shared_lines() != nullptr;
}

// fenk-sim waits for a change of DTR/RTS on the FIFO beside the state file.
void wake_fenk() {
  const char* path = getenv("TALVEROS_MODEM_STATE");
  if (!path) return;
  char fifo[4096];
  if (std::strlen(path) + std::strlen(fenk::WAKE_SUFFIX) >= sizeof fifo) return;
  std::strcpy(fifo, path);
  std::strcat(fifo, fenk::WAKE_SUFFIX);
  int fd = open(fifo, O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // fails at once when nobody listens
  if (fd < 0) return;
  const char note = 'w';
  (void)real_write()(fd, &note, 1);
  close(fd);
}

uint32_t lines_of(int tiocm_bits) {
  return fenk::PC_LINES_SET | ((tiocm_bits & TIOCM_DTR) ? fenk::PC_DTR : 0u) |
         ((tiocm_bits & TIOCM_RTS) ? fenk::PC_RTS : 0u);
}

void set_pc_lines(SharedModemLines* s, uint32_t lines) {
  uint32_t before = fenk::load(s->pc_lines);
  fenk::store(s->pc_lines, lines);
  if (before != lines) wake_fenk();
}

int queued_output(SharedModemLines* s) {
  uint64_t written = fenk::load(s->written), taken = fenk::load(s->taken);
  if (taken >= written) return 0;
  uint64_t q = written - taken;
  return q > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(q);
}

// The modem-line requests for the named pty; false for every other request.
bool answer_modem_request(int fd, unsigned long request, void* arg, int* result) {
  switch (request) {
    case TIOCMGET:
    case TIOCMSET:
    case TIOCMBIS:
    case TIOCMBIC:
    case TIOCOUTQ: break;
    default: return false;
  }
  if (!is_named_tty(fd)) return false;
  SharedModemLines* s = shared_lines();
  int* bits = static_cast<int*>(arg);
  if (!bits) {
    errno = EFAULT;
    *result = -1;
    return true;
  }
  uint32_t pc = fenk::load(s->pc_lines);
  if (!(pc & fenk::PC_LINES_SET)) pc = fenk::PC_DTR | fenk::PC_RTS;  // as Linux raises them at open
  int now = ((pc & fenk::PC_DTR) ? TIOCM_DTR : 0) | ((pc & fenk::PC_RTS) ? TIOCM_RTS : 0);
  switch (request) {
    case TIOCMGET:
      *bits = now | TIOCM_DSR | TIOCM_CAR | (fenk::load(s->cts_off) ? 0 : TIOCM_CTS);
      break;
    case TIOCMSET: set_pc_lines(s, lines_of(*bits)); break;
    case TIOCMBIS: set_pc_lines(s, lines_of(now | *bits)); break;
    case TIOCMBIC: set_pc_lines(s, lines_of(now & ~*bits)); break;
    case TIOCOUTQ: *bits = queued_output(s); break;
  }
  *result = 0;
  return true;
}

bool hung_up(int fd) {
  pollfd pfd{fd, 0, 0};
  return poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL));
}

}  // namespace

extern "C" {

// The C library declares ioctl with an unsigned long request; every request here takes a pointer.
int ioctl(int fd, unsigned long request, ...) {
  va_list ap;
  va_start(ap, request);
  void* arg = va_arg(ap, void*);
  va_end(ap);
  int result = 0;
  if (answer_modem_request(fd, request, arg, &result)) return result;
  return real_ioctl()(fd, request, arg);
}

ssize_t write(int fd, const void* data, size_t n) {
  ssize_t w = real_write()(fd, data, n);
  if (w > 0 && is_named_tty(fd)) fenk::add(shared_lines()->written, static_cast<uint64_t>(w));
  return w;
}

// Waits as a UART's driver does, until the output has left: here until fenk-sim has read it. A
// UART without flow control in its driver sends whatever the far end does, so the wait also ends
// once the far end has read nothing for a while (it does not count, or has stopped).
int tcdrain(int fd) {
  if (!is_named_tty(fd)) return real_tcdrain()(fd);
  SharedModemLines* s = shared_lines();
  const timespec step{0, 1'000'000};  // steps of 1 ms
  int stall_steps = 2000;
  if (const char* ms = getenv("TALVEROS_MODEM_DRAIN_STALL_MS"); ms && std::atoi(ms) > 0) stall_steps = std::atoi(ms);
  uint64_t taken = fenk::load(s->taken);
  for (int still = 0; queued_output(s) > 0 && still < stall_steps; ++still) {
    if (hung_up(fd)) {
      errno = EIO;
      return -1;
    }
    nanosleep(&step, nullptr);
    if (uint64_t now = fenk::load(s->taken); now != taken) taken = now, still = 0;
  }
  return 0;
}

}  // extern "C"
