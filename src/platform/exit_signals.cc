#include "platform/exit_signals.h"

namespace talveros {
namespace {

// Read inside the handlers, which may run on any thread (Windows) or interrupt anything (POSIX).
void (*volatile g_exit_flush)() = nullptr;

}  // namespace

void set_exit_flush(void (*flush)()) { g_exit_flush = flush; }

void run_exit_flush() {
  if (void (*flush)() = g_exit_flush) flush();
}

}  // namespace talveros
