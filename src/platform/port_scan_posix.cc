/*
 * Builds the port list in two passes: first the by-id links, then the serial device names in the
 * dev root that no link led to. Both passes hand each port to describe, which adds the console
 * mark, driver and USB data, and which needs the port's name and device set beforehand. Files are
 * looked up under the given roots, while the names shown begin with /dev. What cannot be read
 * becomes an empty string, so a missing sysfs costs details but not the port.
 */
#include "platform/port_scan_posix.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/serial_port_posix.h"

namespace talveros {
namespace {

// Sysfs attributes are a line each; a device's strings are short.
constexpr size_t MAX_ATTRIBUTE = 128;

// A directory that cannot be opened gives the same empty list as an empty one. The sort fixes the
// order of the output, as readdir promises none.
std::vector<std::string> directory_names(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end(), natural_less);
  return names;
}

// realpath fails when the target does not exist, so a dangling link gives an empty string; scan
// relies on this.
std::string real_path(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Follows one step only and returns the link's text as stored. readlink writes no terminating
// zero, hence the explicit length.
std::string link_target(const std::string& path) {
  char buf[PATH_MAX];
  ssize_t n = readlink(path.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string base_name(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string parent_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

// Keeps the first line without trailing blanks. A file shorter than the buffer is the normal case,
// and gcount then cuts off the unused zero bytes.
std::string read_attribute(const std::string& path) {
  std::ifstream in(path);
  if (!in) return "";
  std::string text(MAX_ATTRIBUTE, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  size_t end = text.find('\n');
  if (end != std::string::npos) text.resize(end);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
  return text;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The dev root and the sysfs devices directory are resolved once, so that they can be compared by
// prefix with other resolved paths.
class Scanner {
 public:
  explicit Scanner(const PortScanRoots& roots)
      : roots_(roots), dev_(real_path(roots.dev)), sys_devices_(real_path(roots.sys + "/devices")) {
    std::ifstream in(roots.consoles);
    std::stringstream text;
    text << in.rdbuf();
    consoles_ = console_device_names(text.str());
  }

  std::vector<ListedPort> scan() {
    std::vector<ListedPort> ports;
    if (dev_.empty()) return ports;
    std::set<std::string> listed;
    const std::string by_id = roots_.dev + "/serial/by-id";
    for (const std::string& entry : directory_names(by_id)) {
      std::string target = real_path(by_id + "/" + entry);
      if (target.empty()) continue;  // a link left behind by a device that is gone
      ListedPort p;
      p.name = "/dev/serial/by-id/" + entry;
      p.device = shown_device(target);
      describe(p, base_name(target));
      // Holds the shown path of the target, such as "/dev/ttyUSB0", which is what the second pass
      // looks up. Two links to one device are both listed.
      listed.insert(p.device);
      ports.push_back(std::move(p));
    }
    for (const std::string& entry : directory_names(roots_.dev)) {
      if (!is_serial_device_name(entry) || listed.count("/dev/" + entry)) continue;
      if (is_directory(roots_.dev + "/" + entry)) continue;
      ListedPort p;
      p.name = "/dev/" + entry;
      describe(p, entry);
      // The 8250 driver makes ttyS nodes for UARTs it never found; sysfs says so with type 0.
      if (entry.rfind("ttyS", 0) == 0 && !p.console && read_attribute(tty_class(entry) + "/type") == "0") continue;
      ports.push_back(std::move(p));
    }
    return ports;
  }

 private:
  // At least one digit and nothing else must follow the prefix: "ttyS10" passes, "ttyS", "ttySX"
  // and "ttyprintk" do not.
  static bool is_serial_device_name(const std::string& name) {
    for (const char* prefix : {"ttyS", "ttyUSB", "ttyACM"}) {
      std::string pre = prefix;
      if (name.size() > pre.size() && name.rfind(pre, 0) == 0 &&
          std::all_of(name.begin() + static_cast<long>(pre.size()), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return true;
    }
    return false;
  }

  // A device under the dev root is shown under /dev, wherever the root is.
  std::string shown_device(const std::string& real) const {
    if (real.rfind(dev_ + "/", 0) == 0) return "/dev" + real.substr(dev_.size());
    return real;
  }

  std::string tty_class(const std::string& kernel_name) const { return roots_.sys + "/class/tty/" + kernel_name; }

  // The root itself is not inside, which ends the climbs in describe. With an empty root the
  // prefix would be "/" and match any absolute path, so that case is excluded first.
  bool inside_devices(const std::string& dir) const {
    return !sys_devices_.empty() && dir.rfind(sys_devices_ + "/", 0) == 0;
  }

  void describe(ListedPort& p, const std::string& kernel_name) const {
    // For a by-id link the target is compared, so a link to the console is marked too. This comes
    // before the sysfs lookup, which may return early.
    std::string shown_name = p.device.empty() ? p.name : p.device;
    for (const std::string& c : consoles_)
      if (shown_name == "/dev/" + c) p.console = true;
    std::string device = real_path(tty_class(kernel_name) + "/device");
    if (!inside_devices(device)) return;
    // The serial core puts its own port and controller devices between the tty and the driver
    // that runs the hardware: the first driver not of that bus is the one worth naming.
    for (std::string d = device; inside_devices(d) && p.driver.empty(); d = parent_of(d)) {
      // For a UART the links may read ".../bus/serial-base/drivers/port", then
      // ".../bus/pnp/drivers/serial": the first is passed over and the driver becomes "serial".
      std::string driver = link_target(d + "/driver");
      if (!driver.empty() && driver.find("/bus/serial-base/") == std::string::npos) p.driver = base_name(driver);
    }
    // The climb starts again at the bottom, as the USB data sits on a directory above the
    // interface: from ".../1-2/1-2:1.0/ttyUSB0" it reaches "1-2". Stopping at the first idVendor
    // keeps the hubs further up out of it.
    for (std::string d = device; inside_devices(d); d = parent_of(d)) {
      std::string vendor = read_attribute(d + "/idVendor");
      if (vendor.empty()) continue;
      std::string product_id = read_attribute(d + "/idProduct");
      p.usb_id = vendor + ":" + product_id;
      std::string maker = read_attribute(d + "/manufacturer"), product = read_attribute(d + "/product");
      p.description = maker.empty() || product.empty() ? maker + product : maker + " " + product;
      p.serial = read_attribute(d + "/serial");
      break;
    }
  }

  // A reference, so the roots must outlive the scanner; in scan_serial_ports it is a temporary
  // that ends with the call.
  const PortScanRoots& roots_;
  std::string dev_;
  std::string sys_devices_;
  std::vector<std::string> consoles_;
};

}  // namespace

std::vector<ListedPort> scan_serial_ports(const PortScanRoots& roots) { return Scanner(roots).scan(); }

std::vector<ListedPort> list_serial_ports() { return scan_serial_ports(PortScanRoots{}); }

}  // namespace talveros
