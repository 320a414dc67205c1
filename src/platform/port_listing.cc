/*
 * Turns a list of ports into the German text for the user and supplies the order of names.
 * format_port_list builds one line per port from the fields that are filled, in the order the list
 * arrives, and passes it whole through shown before it joins the text. natural_less stands apart
 * from that: it is a comparison for sorting.
 */
#include "platform/port_listing.h"

#include <cctype>

namespace talveros {
namespace {

// Names and sysfs strings come from devices and udev: nothing in them may act on the terminal.
std::string shown(const std::string& text) {
  std::string s = text;
  // Without the cast, bytes from 0x80 up would be negative where char is signed and would turn
  // into '?' as well.
  for (char& c : s)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return s;
}

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string format_port_list(const std::vector<ListedPort>& ports) {
  if (ports.empty()) return "Keine seriellen Schnittstellen gefunden.\n";
  std::string text;
  for (const ListedPort& p : ports) {
    std::vector<std::string> details;
    if (!p.driver.empty()) details.push_back(p.driver);
    if (!p.usb_id.empty()) details.push_back("USB " + p.usb_id);
    if (!p.description.empty()) details.push_back(p.description);
    if (!p.serial.empty()) details.push_back("Seriennummer " + p.serial);
    if (p.console) details.push_back("Systemkonsole, wird nicht geoeffnet");
    std::string line = p.name;
    if (!p.device.empty()) line += " -> " + p.device;
    for (size_t i = 0; i < details.size(); ++i) line += (i == 0 ? " (" : ", ") + details[i];
    if (!details.empty()) line += ")";
    // The newline is added after shown, which would replace it too.
    text += shown(line) + "\n";
  }
  return text;
}

bool natural_less(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      size_t ei = i, ej = j;
      while (ei < a.size() && is_digit(a[ei])) ++ei;
      while (ej < b.size() && is_digit(b[ej])) ++ej;
      // The last digit always stays, so "00" and "0" both count as one digit.
      size_t si = i, sj = j;  // leading zeros do not make a number larger
      while (si + 1 < ei && a[si] == '0') ++si;
      while (sj + 1 < ej && b[sj] == '0') ++sj;
      // Without leading zeros the longer run is the larger number ("10" against "9"), so nothing
      // is converted and no run can overflow.
      if (ei - si != ej - sj) return ei - si < ej - sj;
      int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0) return c < 0;
      i = ei, j = ej;
      continue;
    }
    if (a[i] != b[j]) return a[i] < b[j];
    ++i, ++j;
  }
  // Equal so far: the name that ends first is less, "ttyS" before "ttyS1".
  if (i < a.size() || j < b.size()) return j < b.size();
  return a < b;  // equal as numbers ("ttyS01", "ttyS1"): still one fixed order
}

}  // namespace talveros
