/*
 * Maps a name to one of the six printer names and opens it, through a replacement opener when one
 * is set, else through the system's own with the current places.
 */
#include "platform/printer_device.h"

#include <utility>

namespace talveros {
namespace {

PrinterPlaces& places() {
  static PrinterPlaces p;
  return p;
}

PrinterOpener& replaced_opener() {
  static PrinterOpener opener;
  return opener;
}

}  // namespace

std::string printer_device_name(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // The comparison is exact: "LPT1  " matches, "lpt1" gives an empty string.
  for (std::string_view known : {"PRN", "LPT1", "LPT2", "LPT3", "COM1", "COM2"}) {
    if (name == known) return std::string(name);
  }
  return {};
}

std::unique_ptr<PrinterStream> open_printer(std::string_view name, KeyWatch* keys, std::string* why) {
  // A replacement gets the name as given, blanks included, and neither keys nor why.
  if (replaced_opener()) return replaced_opener()(name);
  return open_printer_device(name, places(), keys, why);
}

void set_printer_places(const PrinterPlaces& p) { places() = p; }
const PrinterPlaces& printer_places() { return places(); }

void set_printer_opener(PrinterOpener opener) { replaced_opener() = std::move(opener); }

}  // namespace talveros
