#include "platform/exit_signals.h"

#include <csignal>
#include <initializer_list>

#include "platform/held_signals_posix.h"
#include "platform/safe_file_posix.h"
#include "platform/terminal_posix.h"

namespace talveros {
namespace {

void (*g_on_terminate)(int) = nullptr;

void on_exit_signal(int sig) {
  remove_pending_temporary_files();  // a save the signal cut short (the quit's own, say)
  run_exit_flush(sig);
  if (g_on_terminate) g_on_terminate(sig);
  restore_terminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Signals whose default action ends the program and that nobody sends to ask for a quit: the
// program leaves the terminal usable and then dies of the signal as it would have anyway.
void on_fatal_signal(int sig) {
  remove_pending_temporary_files();
  run_exit_flush(sig);
  restore_terminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

constexpr std::initializer_list<int> kQuitSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

constexpr std::initializer_list<int> kFatalSignals = {
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS, SIGUSR1, SIGUSR2, SIGALRM,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

}  // namespace

void install_exit_signals(void (*on_terminate)(int)) {
  g_on_terminate = on_terminate;
  // While one is handled, every other asynchronous signal waits: the save runs once and whole
  // (a second quit, a SIGUSR1 during it), and a stop or continue would put raw mode back under
  // the handler's feet.
  struct sigaction sa = {};
  sa.sa_mask = asynchronous_signals();
  sa.sa_handler = on_exit_signal;
  for (int s : kQuitSignals) sigaction(s, &sa, nullptr);

  struct sigaction fatal = {};
  fatal.sa_mask = asynchronous_signals();
  fatal.sa_handler = on_fatal_signal;
  fatal.sa_flags = SA_RESETHAND;
  for (int s : kFatalSignals) sigaction(s, &fatal, nullptr);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaction(s, &fatal, nullptr);
#endif

  // A printer pipe or a serial device that goes away must give an error, not kill the program.
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace talveros
