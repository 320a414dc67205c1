#include "platform/stop_request.h"

#include <windows.h>
#include <io.h>

#include <atomic>

namespace talveros {
namespace {

std::atomic<int> g_stop_code{0};

void note_stop(int code) {
  int none = 0;
  g_stop_code.compare_exchange_strong(none, code);
}

// Runs on a thread of its own that the system starts for the event; the run notices the request
// at its next safe point. Closing the console gives the process a few seconds only, which the
// run's short waits fit into.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: note_stop(130); return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: note_stop(143); return TRUE;
    default: return FALSE;
  }
}

// A wake source without a handle: the port's wait asks it between short slices.
class StopWake final : public WakeSource {
 public:
  bool signalled() override { return g_stop_code.load() != 0; }
};

class StopWatch final : public KeyWatch {
 public:
  bool key_pending() override { return g_stop_code.load() != 0; }
  KeyCode take_key() override { return g_stop_code.load() != 0 ? KEY_ESC : 0; }
  WakeSource* wake() override { return &wake_; }

 private:
  StopWake wake_;
};

}  // namespace

void install_stop_request() { SetConsoleCtrlHandler(on_console_event, TRUE); }

int stop_requested() { return g_stop_code.load(); }

KeyWatch& stop_key_watch() {
  static StopWatch watch;
  return watch;
}

bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

}  // namespace talveros
