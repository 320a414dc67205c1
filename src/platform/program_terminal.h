// What the program entry needs of the terminal it runs in, on every platform: whether there is
// one, the terminal switched into the program's mode (a POSIX tty in raw mode, or the Windows
// console with key events, drawn through its cell functions), putting it back, and the last words of an exit handler.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/terminal.h"

namespace talveros {

// Whether standard input and output are a terminal the program can run in.
bool has_program_terminal();

// Switches the terminal into the program's mode; the terminal is put back when the object goes.
// nullptr when the terminal cannot be put into that mode (a Windows console whose screen buffer
// cannot be read).
std::unique_ptr<Terminal> open_program_terminal();

// Puts the terminal back as it was before open_program_terminal, if that changed it. Idempotent;
// safe from the exit and crash handlers (async-signal-safe on POSIX, any thread on Windows).
void restore_terminal();

// Writes text to standard output at once, bypassing stdio: for an exit handler after
// restore_terminal. Async-signal-safe on POSIX.
void write_to_terminal_now(const char* text, size_t len);
// The same for standard error (an ASCII line after the terminal is put back).
void write_error_now(const char* text, size_t len);

}  // namespace talveros
