#include "platform/exit_signals.h"

#include <csignal>

#include "platform/terminal_posix.h"

namespace talveros {
namespace {

void (*g_on_terminate)(int) = nullptr;

void on_exit_signal(int sig) {
  if (g_on_terminate) g_on_terminate(sig);
  restore_terminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void on_crash_signal(int sig) {
  restore_terminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

}  // namespace

void install_exit_signals(void (*on_terminate)(int)) {
  g_on_terminate = on_terminate;
  struct sigaction sa = {};
  sigemptyset(&sa.sa_mask);
  // Block the other exit signals while one is being handled, so the save runs once.
  for (int s : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&sa.sa_mask, s);
  sa.sa_handler = on_exit_signal;
  for (int s : {SIGTERM, SIGHUP, SIGINT}) sigaction(s, &sa, nullptr);

  struct sigaction crash = {};
  sigemptyset(&crash.sa_mask);
  crash.sa_handler = on_crash_signal;
  crash.sa_flags = SA_RESETHAND;
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(s, &crash, nullptr);

  // A printer pipe or a serial device that goes away must give an error, not kill the program.
  signal(SIGPIPE, SIG_IGN);
}

}  // namespace talveros
