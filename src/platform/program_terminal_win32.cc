#include "platform/program_terminal.h"

#include <windows.h>

#include "platform/terminal_win32.h"

namespace talveros {

std::unique_ptr<Terminal> open_program_terminal() {
  auto terminal = std::make_unique<Win32Terminal>();
  if (!terminal->usable()) return nullptr;  // the console is put back as the object goes
  return terminal;
}

void write_to_terminal_now(const char* text, size_t len) { write_console(text, len); }

void write_error_now(const char* text, size_t len) {
  DWORD done;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, static_cast<DWORD>(len), &done, nullptr);
}

}  // namespace talveros
