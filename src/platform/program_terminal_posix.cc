/*
 * Builds the program's terminal as a PosixTerminal and hands immediate output to write_all by
 * descriptor number.
 */
#include "platform/program_terminal.h"

#include "platform/terminal_posix.h"

namespace talveros {

// Never returns null here: make_unique yields an object or throws.
std::unique_ptr<Terminal> open_program_terminal() { return std::make_unique<PosixTerminal>(); }

void write_to_terminal_now(const char* text, size_t len) { write_all(1, text, len); }

void write_error_now(const char* text, size_t len) { write_all(2, text, len); }

}  // namespace talveros
