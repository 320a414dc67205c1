#include "frame/run_trace.h"

#include <csignal>
#include <cstdlib>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#endif

#include "frame/posted_notice.h"
#include "platform/exit_signals.h"
#include "platform/trace_file.h"
#include "serial/line_trace.h"
#include "serial/serial_link.h"

namespace talveros {
namespace {

// Both live until the process ends: the exit paths may still write through them.
TraceFile* g_file = nullptr;
LineTrace* g_trace = nullptr;

std::string run_header() {
  char when[32] = "";
  std::time_t now = std::time(nullptr);
  if (const std::tm* local = std::localtime(&now)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", local);
  return std::string("TALVEROS ") + TALVEROS_VERSION + ", Mitschnitt ab " + when;
}

// The signal's usual name; nullptr for one without. On Windows the console events come too.
const char* signal_name(int sig) {
  switch (sig) {
#ifdef _WIN32
    case CTRL_C_EVENT: return "Strg-C";
    case CTRL_BREAK_EVENT: return "Strg-Pause";
    case CTRL_CLOSE_EVENT: return "Schliessen der Konsole";
    case CTRL_LOGOFF_EVENT: return "Abmelden";
    case CTRL_SHUTDOWN_EVENT: return "Herunterfahren";
#else
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGQUIT: return "SIGQUIT";
    case SIGBUS: return "SIGBUS";
    case SIGUSR1: return "SIGUSR1";
    case SIGUSR2: return "SIGUSR2";
    case SIGALRM: return "SIGALRM";
#endif
    case SIGTERM: return "SIGTERM";
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    default: return nullptr;
  }
}

// "Signal 15 (SIGTERM)" (on Windows a console event by its name) into out, without the heap
// (inside the handler).
void describe_signal(int sig, char* out, size_t cap) {
  char* end = out + cap - 1;
  char* at = out;
  auto put = [&](const char* text) {
    while (*text && at < end) *at++ = *text++;
  };
  const char* name = signal_name(sig);
#ifdef _WIN32
  const bool console_event = sig >= CTRL_C_EVENT && sig <= CTRL_SHUTDOWN_EVENT;
#else
  const bool console_event = false;
#endif
  if (console_event && name) {
    put(name);
  } else {
    put("Signal ");
    char digits[12];
    int n = 0;
    unsigned v = sig < 0 ? 0u : static_cast<unsigned>(sig);
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
    while (n > 0 && at < end) *at++ = digits[--n];
    if (name) {
      put(" (");
      put(name);
      put(")");
    }
  }
  *at = 0;
}

void flush_at_exit_signal(int sig) {
  if (!g_trace) return;
  std::string_view text = g_trace->exit_text();
  g_file->append_at_exit(text);
  if (!text.empty() && text.back() != '\n') g_file->append_at_exit("\n");  // a chunk cut off by the signal
  if (!g_trace->enabled()) return;
  char cause[48];
  describe_signal(sig, cause, sizeof cause);
  char line[96];
  g_file->append_at_exit(std::string_view(line, g_trace->exit_line(cause, line, sizeof line)));
}

}  // namespace

void start_run_trace(const std::string& path) {
  if (g_trace) return;
  g_file = new TraceFile(path);
  g_trace = new LineTrace(
      run_header(), run_clock(), [](std::string_view text) { return g_file->append(text); },
      [](const std::string& failure) { post_notice(failure); });
  g_trace->flush();  // the header at once: a file that cannot be written is known from the start
  serial_link().use_trace(g_trace);
  set_exit_flush(flush_at_exit_signal);
  std::atexit(flush_run_trace);
}

void flush_run_trace() {
  if (g_trace) g_trace->flush();
}

}  // namespace talveros
