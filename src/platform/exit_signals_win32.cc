// How the program leaves on Windows: Ctrl-C, Ctrl-Break, closing the console window, logging off
// and shutting down end it like a normal quit (the handler given saves and says goodbye, then
// exits), as SIGTERM, SIGINT and SIGHUP do on POSIX; so does SIGTERM raised inside the program
// (the console gone). A crash restores the console first.
#include <windows.h>

#include <csignal>

#include "platform/exit_signals.h"
#include "platform/terminal_win32.h"

namespace talveros {
namespace {

void (*g_on_terminate)(int) = nullptr;

// The first way out runs the handler; another one meanwhile (Ctrl-C pressed twice, the window
// closed during the save) waits for it, since the handler ends the process.
INIT_ONCE g_once = INIT_ONCE_STATIC_INIT;

BOOL CALLBACK run_terminate(PINIT_ONCE, PVOID event, PVOID*) {
  run_exit_flush(static_cast<int>(reinterpret_cast<INT_PTR>(event)));
  if (g_on_terminate) g_on_terminate(static_cast<int>(reinterpret_cast<INT_PTR>(event)));
  restore_terminal();
  ExitProcess(255);
}

void terminate_once(int event) {
  InitOnceExecuteOnce(&g_once, run_terminate, reinterpret_cast<PVOID>(static_cast<INT_PTR>(event)), nullptr);
}

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      terminate_once(static_cast<int>(event));
      return TRUE;
    default:
      return FALSE;
  }
}

void on_sigterm(int sig) { terminate_once(sig); }

void on_abort(int sig) {
  run_exit_flush(sig);
  restore_terminal();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

void install_exit_signals(void (*on_terminate)(int)) {
  g_on_terminate = on_terminate;
  SetConsoleCtrlHandler(on_console_event, TRUE);
  std::signal(SIGTERM, on_sigterm);
  std::signal(SIGABRT, on_abort);
}

}  // namespace talveros
