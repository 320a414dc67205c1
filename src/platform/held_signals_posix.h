// Holding back the signals that can come at any moment (quits, stop and continue, resizes, timers,
// user signals) across a step that must not be cut in two by a handler: the terminal's switch into
// and out of raw mode, the moment a temporary file gets or loses its name. Held signals are only
// delayed; they arrive once the step is done. Signals a fault raises (SIGSEGV, SIGBUS, ...) and the
// terminal's background signals (SIGTTIN, SIGTTOU, which must still stop a program that touches the
// terminal from the background) are never held. Async-signal-safe: a handler may hold them too.
#pragma once

#include <pthread.h>
#include <signal.h>

namespace talveros {

// The signals HeldSignals holds back.
inline sigset_t asynchronous_signals() {
  sigset_t set;
  sigfillset(&set);
  for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT, SIGTTIN, SIGTTOU}) sigdelset(&set, s);
  return set;
}

class HeldSignals {
 public:
  HeldSignals() {
    sigset_t set = asynchronous_signals();
    pthread_sigmask(SIG_BLOCK, &set, &previous_);
  }
  ~HeldSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace talveros
