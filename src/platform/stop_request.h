// A run without the screen is ended by SIGINT, SIGTERM or SIGHUP (on Windows Ctrl-C, Ctrl-Break
// and closing the console) at its next safe point: between steps, at a transfer's line end or
// in any wait of the link. The handler only notes the request and wakes the wait; the run then
// finishes the line it is sending, leaves the FENK idle and exits with 128 + the signal.
#pragma once

#include <cstdio>

#include "io/key_watch.h"

namespace talveros {

// Installs the handlers (once).
void install_stop_request();
// 0 while nobody asked to stop; otherwise the exit code the shell expects (130 for SIGINT and
// Ctrl-C, 143 for SIGTERM and a closed console, 129 for SIGHUP).
int stop_requested();
// The request as the link's waits see it: a "key" (ESC) is pending once a stop was requested,
// and the wake source wakes every wait at that moment.
KeyWatch& stop_key_watch();

// Whether the stream is a terminal (progress goes to standard error only then).
bool is_terminal(std::FILE* stream);

}  // namespace talveros
