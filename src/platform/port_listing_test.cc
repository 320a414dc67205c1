/*
 * Checks the exact text of a port list and the order of names, both against literal expectations,
 * so a change of wording, separator or order shows up here.
 */
#include "platform/port_listing.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace talveros {
namespace {

// The ports run from all details known to none, since brackets, commas and the arrow each depend
// on which fields are filled.
TEST(PortListing, OneLinePerPortWithWhatIsKnownAndANoteWhenThereIsNone) {
  EXPECT_EQ(format_port_list({}), "Keine seriellen Schnittstellen gefunden.\n");
  ListedPort usb{"/dev/serial/by-id/usb-FTDI_X-if00-port0", "/dev/ttyUSB0", "ftdi_sio", "0403:6001",
                 "FTDI FT232R USB UART", "A1234567", false};
  ListedPort plain{"/dev/ttyS1", "", "", "", "", "", false};
  ListedPort console{"/dev/ttyS0", "", "serial", "", "", "", true};
  ListedPort windows{"COM7", "", "", "", "USB-SERIAL CH340 (COM7)", "", false};
  // Escape, bell and carriage return each become one '?', while the printable "[2J" after the
  // escape stays.
  ListedPort hostile{"/dev/ttyACM0", "", "cdc_acm", "2341:0043", "Evil\x1b[2J\x07", "1\r2", false};
  EXPECT_EQ(format_port_list({usb, plain, console, windows, hostile}),
            "/dev/serial/by-id/usb-FTDI_X-if00-port0 -> /dev/ttyUSB0 (ftdi_sio, USB 0403:6001, FTDI FT232R USB "
            "UART, Seriennummer A1234567)\n"
            "/dev/ttyS1\n"
            "/dev/ttyS0 (serial, Systemkonsole, wird nicht geoeffnet)\n"
            "COM7 (USB-SERIAL CH340 (COM7))\n"
            "/dev/ttyACM0 (cdc_acm, USB 2341:0043, Evil?[2J?, Seriennummer 1?2)\n");
}

TEST(PortListing, NaturalOrderComparesNumbersAsNumbers) {
  std::vector<std::string> names = {"ttyS10", "ttyUSB1", "ttyS2", "COM10", "ttyS1", "COM2", "ttyACM0",
                                    "ttyS01", "ttyS", "usb-a2-b10", "usb-a2-b9", "COM1"};
  std::sort(names.begin(), names.end(), natural_less);
  EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM2", "COM10", "ttyACM0", "ttyS", "ttyS01", "ttyS1", "ttyS2",
                                             "ttyS10", "ttyUSB1", "usb-a2-b9", "usb-a2-b10"}));
  // std::sort needs a strict order, in which no name is less than itself.
  for (const auto& n : names) EXPECT_FALSE(natural_less(n, n)) << n;
  // Both names hold the number 1, so the plain text comparison decides: '0' sorts before '1'.
  // Asking both ways shows that exactly one comes first.
  EXPECT_TRUE(natural_less("ttyS01", "ttyS1"));
  EXPECT_FALSE(natural_less("ttyS1", "ttyS01"));
}

}  // namespace
}  // namespace talveros
