// The reason that follows "REMOTE CONTROL unterbrochen !" on the message line when the port itself
// failed: German, and short enough to stand beside that text inside the frame. A long device path
// is shortened at its front ("...by-id/usb-FTDI-if00-port0"), so that the words around it stay.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace talveros {

// The room left on the message line after "REMOTE CONTROL unterbrochen !" and two blanks.
inline constexpr size_t BREAK_REASON_WIDTH = 45;

// before + path + after, the path cut at its front where the whole would be wider than width.
std::string reason_with_path(std::string_view before, std::string_view path, std::string_view after,
                             size_t width = BREAK_REASON_WIDTH);

// Why a serial port could not be opened. Each system sorts its own error codes into these; the
// words for them are the same everywhere.
enum class PortOpenFailure {
  NOT_FOUND,       // nothing behind the name
  NO_ACCESS,       // the device is there, its permissions keep this user out
  IN_USE,          // another program has the port
  NOT_A_PORT,      // the name leads to something that is no serial port
  SYSTEM_CONSOLE,  // the machine's console, which is never taken over
  OWN_TERMINAL,    // the terminal this program runs in
  OTHER,
};

// The message line's words for failure of COM1 or COM2 (com_port 1 or 2), naming the device as the
// user knows it (shown).
std::string port_open_reason(PortOpenFailure failure, int com_port, std::string_view shown);

}  // namespace talveros
