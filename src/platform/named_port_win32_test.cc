// Port names on Windows: what --com1/--com2 take, the device path opened for COM1/COM2, and the
// check of a named port before the screen is used.
#include "platform/named_port_win32.h"

#include <gtest/gtest.h>

#include "platform/named_port.h"

namespace talveros {
namespace {

// Accepted COM names come back in capitals and without the prefix. Among the refused ones, COM07
// has a leading zero, COM1234 is too long and \\.\a\b contains a separator.
TEST(NamedPortWin32, PortNamesAndTheDevicePathsOpened) {
  const struct {
    const char* name;
    const char* dos;  // nullptr: no port name
  } cases[] = {
      {"COM7", "COM7"},      {"com12", "COM12"},        {"\\\\.\\COM7", "COM7"}, {"\\\\.\\com3", "COM3"},
      {"\\\\.\\CNCA0", "CNCA0"}, {"COM256", "COM256"}, {"COM", nullptr},        {"COM0", nullptr},
      {"COM07", nullptr},    {"COM1234", nullptr},      {"LPT1", nullptr},       {"/dev/ttyUSB0", nullptr},
      {"C:\\COM7", nullptr}, {"\\\\.\\", nullptr},      {"\\\\.\\a\\b", nullptr}, {"", nullptr},
  };
  for (const auto& c : cases) {
    std::optional<std::string> dos = dos_port_name(c.name);
    if (c.dos) {
      EXPECT_EQ(dos, std::optional<std::string>(c.dos)) << c.name;
    } else {
      // On failure dos holds a name, and the message shows which.
      EXPECT_FALSE(dos.has_value()) << c.name << " -> " << dos.value_or("");
    }
  }
  EXPECT_EQ(serial_device_path(1, {}), "\\\\.\\COM1");
  EXPECT_EQ(serial_device_path(2, {}), "\\\\.\\COM2");
  EXPECT_EQ(serial_device_path(1, {"com7", ""}), "\\\\.\\COM7");
  // The prefix is taken off and put back once, so a name given with it does not end up with two.
  EXPECT_EQ(serial_device_path(2, {"COM7", "\\\\.\\CNCA0"}), "\\\\.\\CNCA0");
}

TEST(NamedPortWin32, NamedPortMustBeAPortThatExists) {
  // Refused by its form, before the device list is asked.
  EXPECT_EQ(named_port_problem("/dev/ttyUSB0"), "/dev/ttyUSB0 ist keine serielle Schnittstelle (Namen wie COM7).");
  // COM199 is well formed, so this answer comes from the device lookup and needs a machine without
  // such a port.
  EXPECT_EQ(named_port_problem("COM199"), "Die Schnittstelle COM199 gibt es nicht.");
  EXPECT_EQ(named_port_problem("\\\\.\\COM199"), "Die Schnittstelle \\\\.\\COM199 gibt es nicht.");
  EXPECT_NE(port_rules_text().find("\\\\.\\COM1"), std::string::npos);
}

}  // namespace
}  // namespace talveros
