#include "app/run_trace.h"

#include <cstdlib>
#include <ctime>

#include "app/posted_notice.h"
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

void flush_at_exit_signal() {
  if (!g_trace) return;
  std::string_view text = g_trace->exit_text();
  g_file->append_at_exit(text);
  if (!text.empty() && text.back() != '\n') g_file->append_at_exit("\n");  // a chunk cut off by the signal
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
