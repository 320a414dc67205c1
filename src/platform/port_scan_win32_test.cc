// The Windows port list from the device manager's strings: COM ports only, USB IDs, serial
// numbers, ports only SERIALCOMM knows, each once and in natural order.
#include "platform/port_scan_win32.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

TEST(PortScanWin32, DeviceRecordsBecomeListEntries) {
  const struct {
    PortDeviceRecord record;
    ListedPort want;
  } cases[] = {
      {{L"COM7", L"USB Serial Port (COM7)", L"FTDIBUS\\COMPORT&VID_0403&PID_6001", L"FTDIBUS\\VID_0403+PID_6001+A1B2C3D4A\\0000",
        L"FTDIBUS"},
       {"COM7", "", "FTDIBUS", "0403:6001", "USB Serial Port (COM7)", "", false}},
      {{L"COM3", L"Arduino Uno (COM3)", L"USB\\VID_2341&PID_0043&REV_0001", L"USB\\VID_2341&PID_0043\\75735353",
        L"usbser"},
       {"COM3", "", "usbser", "2341:0043", "Arduino Uno (COM3)", "75735353", false}},
      // Windows makes an instance ID up for an adapter without a serial number.
      {{L"COM4", L"USB-SERIAL CH340 (COM4)", L"USB\\VID_1A86&PID_7523", L"USB\\VID_1A86&PID_7523\\5&2B3C&0&2", L"CH341SER_A64"},
       {"COM4", "", "CH341SER_A64", "1a86:7523", "USB-SERIAL CH340 (COM4)", "", false}},
      {{L"COM1", L"Kommunikationsanschluss (COM1)", L"ACPI\\PNP0501", L"ACPI\\PNP0501\\0", L"Serial"},
       {"COM1", "", "Serial", "", "Kommunikationsanschluss (COM1)", "", false}},
      // The Ports class also holds printer ports, and a device may have no port name yet.
      {{L"LPT1", L"Druckeranschluss (LPT1)", L"ACPI\\PNP0400", L"ACPI\\PNP0400\\0", L"Parport"}, {}},
      {{L"", L"Unknown", L"", L"", L""}, {}},
  };
  for (const auto& c : cases) {
    ListedPort got = listed_port_from(c.record);
    EXPECT_EQ(got.name, c.want.name) << c.want.name;
    EXPECT_EQ(got.driver, c.want.driver) << c.want.name;
    EXPECT_EQ(got.usb_id, c.want.usb_id) << c.want.name;
    EXPECT_EQ(got.description, c.want.description) << c.want.name;
    EXPECT_EQ(got.serial, c.want.serial) << c.want.name;
  }
}

TEST(PortScanWin32, EachPortOnceInNaturalOrder) {
  std::vector<ListedPort> devices = {{"COM10", "", "usbser", "", "Zehn", "", false},
                                     {"COM2", "", "Serial", "", "Zwei", "", false}};
  std::vector<ListedPort> ports = merge_port_lists(devices, {"COM10", "COM3", "\\\\.\\COM1", "not a port", "COM3"});
  std::vector<std::string> names;
  for (const ListedPort& p : ports) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM2", "COM3", "COM10"}));
  EXPECT_EQ(ports[3].description, "Zehn");  // the device entry, not the bare SERIALCOMM name
  EXPECT_EQ(format_port_list(ports), "COM1\nCOM2 (Serial, Zwei)\nCOM3\nCOM10 (usbser, Zehn)\n");
}

}  // namespace
}  // namespace talveros
