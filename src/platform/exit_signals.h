// How the program leaves on signals: SIGTERM, SIGHUP and SIGINT end it like a normal quit (the
// handler given here saves and says goodbye, then exits); crash signals restore the terminal and
// re-raise so that the default action (core dump) still happens.
#pragma once

namespace talveros {

// on_terminate runs inside the signal handler: it must be async-signal-safe and must not return.
void install_exit_signals(void (*on_terminate)(int signal));

}  // namespace talveros
