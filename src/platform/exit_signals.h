// How the program leaves on signals: SIGTERM, SIGHUP, SIGINT and SIGQUIT end it like a normal quit
// (the handler given here saves and says goodbye, then exits); every other signal that would end
// it (a crash, SIGUSR1, SIGALRM, ...) restores the terminal and re-raises, so that the default
// action (death by the signal, a core dump) still happens.
#pragma once

namespace talveros {

// on_terminate runs inside the signal handler: it must be async-signal-safe and must not return.
void install_exit_signals(void (*on_terminate)(int signal));
// Runs first on every way out through a signal, before on_terminate or the crash's own end (the
// line trace's last words), with the signal (on Windows: the console event or the signal).
// Async-signal-safe as well; nullptr: nothing.
void set_exit_flush(void (*flush)(int signal));
// Runs the flush set above (nothing when none is); the system's signal handlers call it first.
void run_exit_flush(int signal);

}  // namespace talveros
