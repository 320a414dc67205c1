#include "platform/exit_signals.h"

namespace talveros {
namespace {

// Read inside the handlers, which may run on any thread (Windows) or interrupt anything (POSIX).
void (*volatile g_exit_flush)(int) = nullptr;

}  // namespace

void set_exit_flush(void (*flush)(int)) { g_exit_flush = flush; }

void run_exit_flush(int signal) {
  if (void (*flush)(int) = g_exit_flush) flush(signal);
}

}  // namespace talveros
