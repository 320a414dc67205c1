#include "platform/stop_request.h"

#include <windows.h>
#include <io.h>

#include <atomic>

#include "platform/wake_handle_win32.h"

namespace talveros {
namespace {

std::atomic<int> g_stop_code{0};
// Set (and left set) by the first request: every wait that blocks on it wakes at that moment.
// Made by install_stop_request before the handler can run; without it (a test's run) the waits
// ask the code between slices.
std::atomic<HANDLE> g_stop_event{nullptr};

void note_stop(int code) {
  int none = 0;
  g_stop_code.compare_exchange_strong(none, code);
  if (HANDLE event = g_stop_event.load()) SetEvent(event);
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

// The stop event as the port's waits block on it beside their own operation.
class StopWake final : public WakeSource {
 public:
  bool signalled() override { return g_stop_code.load() != 0; }
  std::optional<NativeWaitHandle> native_wait_handle() const override {
    HANDLE event = g_stop_event.load();
    if (!event) return std::nullopt;
    return native_from_handle(event);
  }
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

void install_stop_request() {
  if (!g_stop_event.load()) g_stop_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

int stop_requested() { return g_stop_code.load(); }

KeyWatch& stop_key_watch() {
  static StopWatch watch;
  return watch;
}

bool is_terminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

}  // namespace talveros
