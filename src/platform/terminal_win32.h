// The Windows console as the program's terminal. Construction puts the console into the mode the
// program needs: key events instead of lines (ReadConsoleInputW, so F-keys and ESC come as keys
// at once), code page 437, a screen buffer of its own as the alternate screen, drawn through the
// console's cell functions (console_cells_win32). restore_terminal() (program_terminal.h: run as the
// object goes, also by the exit handlers and on a crash) puts all of it back.
#pragma once

#include "io/wake_source.h"
#include "platform/console_cells.h"
#include "platform/console_cells_win32.h"
#include "platform/console_keys.h"
#include "platform/program_terminal.h"
#include "platform/terminal.h"

namespace talveros {

class Win32Terminal final : public Terminal {
 public:
  // Takes the standard input and output handles; they must be a console (has_program_terminal).
  Win32Terminal();
  ~Win32Terminal() override;

  // False when the standard output is no console screen buffer.
  bool usable() const { return usable_; }

  // Plain text at the cursor, as it is (the screen itself is drawn through cell_output).
  void write(std::string_view bytes) override;
  CellSink* cell_output() override { return &screen_; }
  // The console's key events come as DOS key codes (console_keys), never as bytes.
  bool read_input(TerminalInput& input, int timeout_ms) override;
  bool input_pending() override;
  void discard_input() override;
  TerminalSize size() const override;
  bool take_resize() override;
  bool utf8() const override { return true; }

  WakeSource* input_wake() override { return &input_wake_; }

  // The console input handle as a wake source: a wait beside a port blocks on the handle, which
  // is signalled while input events wait; signalled() asks input_pending, as the handle is
  // signalled also by events that are no keys (focus, size).
  class InputWake final : public WakeSource {
   public:
    explicit InputWake(Win32Terminal& terminal) : terminal_(terminal) {}
    bool signalled() override { return terminal_.input_pending(); }
    std::optional<NativeWaitHandle> native_wait_handle() const override;

   private:
    Win32Terminal& terminal_;
  };

 private:
  // Moves the waiting console events into keys_ without blocking; notes size changes.
  void take_events();
  void note_size();

  HANDLE input_ = GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output_ = GetStdHandle(STD_OUTPUT_HANDLE);
  Win32CellSink screen_{output_};
  bool usable_ = false;
  bool resized_ = false;
  TerminalSize last_size_{};
  ConsoleKeyBuffer keys_;
  InputWake input_wake_{*this};
};

// Writes the text to the console's output as it is (for the last words after restore).
void write_console(const char* text, size_t len);

}  // namespace talveros
