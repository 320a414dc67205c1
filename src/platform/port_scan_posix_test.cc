// The Linux port scan over a tree of its own: /dev entries and by-id links, sysfs as the kernel
// lays it out for a USB adapter, a CDC modem and an on-board UART, and /proc/consoles.
#include "platform/port_scan_posix.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "testing/temp_dir.h"

namespace talveros {
namespace {

namespace fs = std::filesystem;

class PortScan : public ::testing::Test {
 protected:
  PortScan() {
    roots.dev = dir.file("dev");
    roots.sys = dir.file("sys");
    roots.consoles = dir.file("consoles");
    fs::create_directories(roots.dev);
    fs::create_directories(roots.sys);
  }
  void file(const std::string& path, const std::string& text = "") {
    fs::create_directories(fs::path(dir.file(path)).parent_path());
    std::ofstream(dir.file(path)) << text;
  }
  void link(const std::string& path, const std::string& target) {
    fs::create_directories(fs::path(dir.file(path)).parent_path());
    fs::create_symlink(target, dir.file(path));
  }
  // A tty in sysfs: the class link to its directory under devices, and the device link in it.
  void sys_tty(const std::string& name, const std::string& device_dir, const std::string& type = "") {
    std::string tty_dir = device_dir + "/tty/" + name;
    fs::create_directories(dir.file("sys/devices/" + tty_dir));
    link("sys/class/tty/" + name, "../../devices/" + tty_dir);
    link("sys/devices/" + tty_dir + "/device", "../../../" + base(device_dir));
    if (!type.empty()) file("sys/devices/" + tty_dir + "/type", type + "\n");
  }
  static std::string base(const std::string& p) { return p.substr(p.rfind('/') + 1); }
  void usb_device(const std::string& device_dir, const std::string& vendor, const std::string& product,
                  const std::string& maker, const std::string& name, const std::string& serial) {
    std::string d = "sys/devices/" + device_dir + "/";
    file(d + "idVendor", vendor + "\n");
    file(d + "idProduct", product + "\n");
    if (!maker.empty()) file(d + "manufacturer", maker + "\n");
    if (!name.empty()) file(d + "product", name + "\n");
    if (!serial.empty()) file(d + "serial", serial + "\n");
  }
  void driver(const std::string& device_dir, const std::string& target) {
    link("sys/devices/" + device_dir + "/driver", target);
  }

  // The machine: an FTDI adapter (by-id), an Arduino (by-id), a by-id link left behind, a second
  // USB adapter without by-id link, the console UART, two more UARTs and one the driver never found.
  void build_machine() {
    const std::string usb = "pci0000:00/0000:00:14.0/usb1";
    for (const char* n : {"ttyUSB0", "ttyUSB1", "ttyACM0", "ttyS0", "ttyS1", "ttyS2", "ttyS10", "tty0", "ttyprintk",
                          "ttySX", "console", "ptmx"})
      file(std::string("dev/") + n);
    fs::create_directories(dir.file("dev/ttyUSB9.d"));
    link("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1234567-if00-port0", "../../ttyUSB0");
    link("dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_7543-if00", "../../ttyACM0");
    link("dev/serial/by-id/usb-Gone_Adapter-if00-port0", "../../ttyUSB5");

    sys_tty("ttyUSB0", usb + "/1-2/1-2:1.0/ttyUSB0");
    driver(usb + "/1-2/1-2:1.0/ttyUSB0", "../../../../../../../bus/usb-serial/drivers/ftdi_sio");
    driver(usb + "/1-2/1-2:1.0", "../../../../../../bus/usb/drivers/ftdi_sio");
    usb_device(usb + "/1-2", "0403", "6001", "FTDI", "FT232R USB UART", "A1234567");

    sys_tty("ttyACM0", usb + "/1-3/1-3:1.0");
    driver(usb + "/1-3/1-3:1.0", "../../../../../../bus/usb/drivers/cdc_acm");
    usb_device(usb + "/1-3", "2341", "0043", "Arduino (www.arduino.cc)", "", "7543");

    sys_tty("ttyS0", "pnp0/00:00/00:00:0/00:00:0.0", "4");
    driver("pnp0/00:00/00:00:0/00:00:0.0", "../../../../../bus/serial-base/drivers/port");
    driver("pnp0/00:00/00:00:0", "../../../../bus/serial-base/drivers/ctrl");
    driver("pnp0/00:00", "../../../bus/pnp/drivers/serial");
    sys_tty("ttyS1", "platform/serial8250/serial8250:0/serial8250:0.1", "4");
    driver("platform/serial8250", "../../../bus/platform/drivers/serial8250");
    sys_tty("ttyS2", "platform/serial8250/serial8250:0/serial8250:0.2", "0");
    sys_tty("ttyS10", "platform/serial8250/serial8250:0/serial8250:0.10", "4");
    file("consoles", "ttyS0                -W- (EC p a)    4:64\n");
  }

  testing::TempDir dir;
  PortScanRoots roots;
};

TEST_F(PortScan, ByIdLinksFirstThenTheDevicesNotListedInNaturalOrderWithSysfsDetails) {
  build_machine();
  EXPECT_EQ(format_port_list(scan_serial_ports(roots)),
            "/dev/serial/by-id/usb-Arduino__www.arduino.cc__0043_7543-if00 -> /dev/ttyACM0 (cdc_acm, USB 2341:0043, "
            "Arduino (www.arduino.cc), Seriennummer 7543)\n"
            "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A1234567-if00-port0 -> /dev/ttyUSB0 (ftdi_sio, USB 0403:6001, "
            "FTDI FT232R USB UART, Seriennummer A1234567)\n"
            "/dev/ttyS0 (serial, Systemkonsole, wird nicht geoeffnet)\n"
            "/dev/ttyS1 (serial8250)\n"
            "/dev/ttyS10 (serial8250)\n"
            "/dev/ttyUSB1\n");
}

TEST_F(PortScan, AByIdLinkToTheConsoleIsMarkedAndTheConsoleNotListedTwice) {
  build_machine();
  link("dev/serial/by-id/pci-console-port", "../../ttyS0");  // sorts before the usb- links
  auto ports = scan_serial_ports(roots);
  ASSERT_GE(ports.size(), 3u);
  EXPECT_EQ(ports[0].name, "/dev/serial/by-id/pci-console-port");
  EXPECT_EQ(ports[0].device, "/dev/ttyS0");
  EXPECT_TRUE(ports[0].console);
  for (const auto& p : ports) EXPECT_NE(p.name, "/dev/ttyS0");
}

TEST_F(PortScan, NothingThereIsAnEmptyListAndMissingRootsAreNoError) {
  file("dev/tty0");
  file("dev/null");
  EXPECT_TRUE(scan_serial_ports(roots).empty());  // no by-id directory, no sysfs, no consoles file
  roots.dev = dir.file("no-such-dev");
  EXPECT_TRUE(scan_serial_ports(roots).empty());
}

TEST_F(PortScan, ADeviceWithoutSysfsOrConsolesFileIsStillListed) {
  file("dev/ttyUSB3");
  file("dev/ttyS4");
  fs::remove_all(roots.sys);
  auto ports = scan_serial_ports(roots);
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].name, "/dev/ttyS4");
  EXPECT_EQ(ports[1].name, "/dev/ttyUSB3");
  EXPECT_FALSE(ports[0].console);
}

// The scan reads directories and follows links; it opens no file under /dev. inotify sees every
// open of the entries of a watched directory, whoever opens them and however they are named.
TEST_F(PortScan, OpensNoDeviceEntry) {
  build_machine();
  int in = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(in, 0);
  ASSERT_GE(inotify_add_watch(in, roots.dev.c_str(), IN_OPEN), 0);
  ASSERT_GE(inotify_add_watch(in, dir.file("dev/serial/by-id").c_str(), IN_OPEN), 0);
  EXPECT_EQ(scan_serial_ports(roots).size(), 6u);
  std::vector<std::string> opened;
  alignas(inotify_event) char buf[4096];
  for (ssize_t n; (n = read(in, buf, sizeof buf)) > 0;) {
    for (ssize_t off = 0; off < n;) {
      auto* e = reinterpret_cast<inotify_event*>(buf + off);
      if (e->len > 0 && !(e->mask & IN_ISDIR)) opened.push_back(e->name);
      off += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  close(in);
  EXPECT_TRUE(opened.empty()) << opened.front();

  // The watch does see an open of a device entry, so the check above can fail.
  int canary = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(inotify_add_watch(canary, roots.dev.c_str(), IN_OPEN), 0);
  std::ifstream(dir.file("dev/ttyS0")).get();
  EXPECT_GT(read(canary, buf, sizeof buf), 0);
  close(canary);
}

}  // namespace
}  // namespace talveros
