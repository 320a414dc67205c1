// The printer as the print menu sees it: one of the six device names, opened for one printout and
// written like a file. Where a name leads on this system:
//   - an entry of that name in the working directory, when there is one (a regular file, also
//     behind a symlink, is appended to; a FIFO or a device, also behind a symlink, is written);
//     if it cannot be opened, the name is not usable (no other place is tried);
//   - otherwise PRN and LPT1 go to the print queue: lp is started without a shell and gets the text
//     on its standard input; a non-zero exit status of lp is a device error;
//   - LPT2 and LPT3 go to /dev/usb/lp1 or /dev/lp1, /dev/usb/lp2 or /dev/lp2;
//   - COM1 and COM2 go to /dev/ttyS0 and /dev/ttyS1.
// A device that is a system console (the serial console of a server, say) is never opened.
// Trailing blanks of the name do not count ("PRN " is PRN). Any other name opens nothing.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/key_watch.h"

namespace talveros {

// An open printer. Writes are buffered; after the first failed write the stream reports an error
// and drops everything written after it.
class PrinterStream {
 public:
  virtual ~PrinterStream() = default;
  virtual void write(std::string_view bytes) = 0;
  void put(char c) { write(std::string_view(&c, 1)); }
  // Hands the buffered bytes to the device.
  virtual void flush() = 0;
  // Flushes and closes (for the print queue: waits for lp and looks at its exit status). Safe to
  // call more than once.
  virtual void close() = 0;
  virtual bool error() const = 0;
};

// The places a name can lead to besides the working directory (tests point them elsewhere).
struct PrinterPlaces {
  std::vector<std::string> queue_command = {"lp", "-s"};  // argv; the text comes on stdin
  // Asked first, when it stands beside the queue command, whether the queue can print now (the
  // scheduler runs, a default printer is set); empty: not asked. Its answer is waited for this long.
  std::vector<std::string> queue_probe = {"lpstat", "-r", "-d"};
  std::chrono::milliseconds probe_limit{3000};
  std::vector<std::string> lpt2 = {"/dev/usb/lp1", "/dev/lp1"};
  std::vector<std::string> lpt3 = {"/dev/usb/lp2", "/dev/lp2"};
  std::vector<std::string> com1 = {"/dev/ttyS0"};
  std::vector<std::string> com2 = {"/dev/ttyS1"};
  // The devices listed here are system consoles: a printout never goes to one.
  std::string consoles = "/proc/consoles";
};

// The name with its trailing blanks removed if it is one of PRN, LPT1-LPT3, COM1, COM2; else "".
std::string printer_device_name(std::string_view name);

// Opens the printer of that name; nullptr when it cannot be opened, and then why (if given) says
// why in a few German words ("kein Druckdienst: lp fehlt", "Drucker LPT2 nicht eingerichtet");
// it stays empty for a name that is none of the six. While a device, FIFO or the print queue
// takes no data, a key that keys (may be null) says gives the wait up ends the printout with a
// device error.
std::unique_ptr<PrinterStream> open_printer(std::string_view name, KeyWatch* keys = nullptr, std::string* why = nullptr);
// The system's own mapping behind open_printer (printer_device_posix.cc, printer_device_win32.cc).
std::unique_ptr<PrinterStream> open_printer_device(std::string_view name, const PrinterPlaces& places,
                                                   KeyWatch* keys = nullptr, std::string* why = nullptr);

// The places used by open_printer from now on.
void set_printer_places(const PrinterPlaces& places);
const PrinterPlaces& printer_places();

// Replaces open_printer by another opener (a test printer); an empty function restores it.
using PrinterOpener = std::function<std::unique_ptr<PrinterStream>(std::string_view name)>;
void set_printer_opener(PrinterOpener opener);

}  // namespace talveros
