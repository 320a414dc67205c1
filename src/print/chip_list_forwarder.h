// The device's chip list text on its way to the printer: every 'd' becomes the micro sign E6h,
// each line feed goes out as CR LF, a form feed goes out ahead of the line feed that ends a page's
// last line, and a '*' first on a line ends the list unprinted.
#pragma once

#include <cstdint>

#include "platform/printer_device.h"

namespace talveros {

class ChipListForwarder {
 public:
  ChipListForwarder(PrinterStream& printer, int16_t lines_per_page)
      : printer_(printer), lines_per_page_(lines_per_page) {}

  // Takes one received character; returns true when it was the end mark. With stop set (a key
  // was pressed) nothing more is printed from here on, though the list is still taken to its end.
  bool take(uint8_t c, bool stop);

  // After the end (or a stop): the form feed that closes a part-filled page.
  void finish();

  // Whether printing has stopped, by a key or a printer error.
  bool stopped() const { return stopped_ || printer_.error(); }

 private:
  PrinterStream& printer_;
  int16_t lines_per_page_;
  int line_counter_ = 1;
  // A '*' as the very first character counts as first on a line: the list is empty.
  bool line_start_ = true;
  bool stopped_ = false;
};

}  // namespace talveros
