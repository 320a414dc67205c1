// The controlling terminal in raw mode. Construction switches the tty to raw mode and the alternate
// screen; restore_terminal() (program_terminal.h: run as the object goes, and from the exit and
// crash signal handlers) puts everything back. A stop
// (SIGTSTP, or the user's suspend key, Ctrl-Z, which raw mode hands to the program) puts it back
// for the shell too, and continuing (SIGCONT) sets it up again and wakes the key wait as a size
// change does, so that the picture is painted anew. Every switch runs with the asynchronous
// signals held back, so a signal at any moment finds the terminal in a state it can undo.
#pragma once

#include <termios.h>

#include "platform/fd_wake_posix.h"
#include "platform/program_terminal.h"
#include "platform/terminal.h"

namespace talveros {

class PosixTerminal final : public ByteTerminal {
 public:
  // Takes standard input and output; they must be a terminal (has_program_terminal).
  PosixTerminal();
  ~PosixTerminal() override;

  void write(std::string_view bytes) override;
  size_t read(char* buf, size_t cap, int timeout_ms) override;
  bool input_pending() override;
  void discard_input() override;
  WakeSource* input_wake() override { return &input_wake_; }
  TerminalSize size() const override;
  bool take_resize() override;
  bool utf8() const override { return utf8_; }

 private:
  bool utf8_ = false;
  FdWakeSource input_wake_{0};
};

// Writes the whole text to a descriptor, retrying on EINTR and short writes. Async-signal-safe.
void write_all(int fd, const char* data, size_t len);

}  // namespace talveros
