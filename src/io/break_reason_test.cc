// Reasons with a device path in them, fitted to the room beside "REMOTE CONTROL unterbrochen !".
#include "io/break_reason.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

TEST(BreakReason, ALongPathIsShortenedAtItsFrontSoTheWordsAroundItStay) {
  const struct {
    const char* before;
    const char* path;
    const char* after;
    size_t width;
    const char* expected;
  } cases[] = {
      {"Kein Zugriff auf ", "/dev/ttyUSB0", " (Gruppe dialout?)", 47, "Kein Zugriff auf /dev/ttyUSB0 (Gruppe dialout?)"},
      {"Kein Zugriff auf ", "/dev/ttyUSB0", " (Gruppe dialout?)", 45, "Kein Zugriff auf ...ttyUSB0 (Gruppe dialout?)"},
      {"Kein Zugriff auf ", "/dev/serial/by-id/usb-FTDI-if00-port0", " (Gruppe dialout?)", 45,
       "Kein Zugriff auf ...0-port0 (Gruppe dialout?)"},
      {"COM1 nicht gefunden (", "/dev/ttyUSB0", ")", 34, "COM1 nicht gefunden (/dev/ttyUSB0)"},
      {"COM1 nicht gefunden (", "/dev/ttyUSB0", ")", 30, "COM1 nicht gefunden (...yUSB0)"},
      // No room for any of the path: the words alone, cut to the width.
      {"COM1 nicht gefunden (", "/dev/ttyUSB0", ")", 20, "COM1 nicht gefunden "},
  };
  for (const auto& c : cases) {
    std::string r = reason_with_path(c.before, c.path, c.after, c.width);
    EXPECT_EQ(r, c.expected) << c.path << " " << c.width;
    EXPECT_LE(r.size(), c.width);
  }
}

// Every system sorts its errors into these; the words must name the right port and keep the device
// in view however long its path.
TEST(BreakReason, APortThatDidNotOpenIsNamedWithItsDevice) {
  const std::string long_path = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1234567-if00-port0";
  const struct {
    PortOpenFailure failure;
    int com_port;
    std::string shown;
    const char* expected;
  } cases[] = {
      {PortOpenFailure::NOT_FOUND, 1, "/dev/ttyUSB0", "COM1 nicht gefunden (/dev/ttyUSB0)"},
      {PortOpenFailure::NOT_FOUND, 2, "COM7", "COM2 nicht gefunden (COM7)"},
      {PortOpenFailure::NOT_FOUND, 1, long_path, "COM1 nicht gefunden (..._A1234567-if00-port0)"},
      {PortOpenFailure::NO_ACCESS, 2, "/dev/ttyUSB1", "Kein Zugriff auf ...ttyUSB1 (Gruppe dialout?)"},
      {PortOpenFailure::IN_USE, 2, "/dev/ttyUSB1", "COM2 wird von einem anderen Programm benutzt"},
      {PortOpenFailure::NOT_A_PORT, 1, "/dev/null", "COM1 ist keine Schnittstelle (/dev/null)"},
      {PortOpenFailure::SYSTEM_CONSOLE, 1, "/dev/ttyS0", "COM1 ist die Systemkonsole (/dev/ttyS0)"},
      {PortOpenFailure::OWN_TERMINAL, 2, "/dev/pts/3", "COM2 ist das eigene Terminal (/dev/pts/3)"},
      {PortOpenFailure::OTHER, 1, "/dev/ttyACM0", "COM1 nicht zu oeffnen (/dev/ttyACM0)"},
  };
  for (const auto& c : cases) {
    std::string r = port_open_reason(c.failure, c.com_port, c.shown);
    EXPECT_EQ(r, c.expected) << c.shown;
    EXPECT_LE(r.size(), BREAK_REASON_WIDTH) << r;
  }
}

}  // namespace
}  // namespace talveros
