/*
 * Prints the working range of the buffer as a hex dump. For each row of 16 bytes print_buffer
 * shows the address, reads the bytes, has dump_line format them and writes the result with its
 * line end. Keys and printer errors are looked for before a row, so a row begun is not cut short
 * by a key.
 */
#include "print/buffer_dump.h"

#include <cstdio>

#include "model/app_state.h"
#include "print/printout_printer.h"
#include "screen/screen.h"

namespace talveros {

std::string dump_line(int32_t address, const uint8_t (&bytes)[16]) {
  char line[80];
  int n = std::snprintf(line, sizeof line, "%05lX:  ", static_cast<long>(address) & 0xFFFFF);
  for (int i = 0; i < 16; ++i) {
    // Eight characters of address and three per byte make 56, well within line.
    n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%02X%c", bytes[i], i == 7 ? '-' : ' ');
  }
  std::string text(line, static_cast<size_t>(n));
  text += " :";
  for (uint8_t b : bytes) text += b >= 0x20 && b <= 0x7E ? static_cast<char>(b) : ' ';
  text += ':';
  return text;
}

void print_buffer(ParamBlock& p) {
  console().mark_busy();
  std::unique_ptr<PrinterStream> printer = open_printout_printer(p);
  if (!printer) return;

  const int32_t lines_per_page = p.lines_per_page;
  int32_t address = p.buf_start & 0xFFFF0;
  int32_t last = p.buf_end & 0xFFFF0;
  int line_counter = 1;
  Console& c = console();
  show_message("Speicheradresse: 00000 hex. ");

  while (address <= last) {
    if (printer->error() || c.key_pending()) break;
    goto_xy(20, MESSAGE_ROW);
    c.printf("%05lX", static_cast<long>(address));
    c.flush();

    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = pc_buffer.read(address + i);
    printer->write(dump_line(address, bytes));
    address += 16;

    if (lines_per_page == 0) {
      printer->write("\r\n");
    } else if (line_counter++ >= lines_per_page) {
      printer->write("\r\n\f");
      line_counter = 1;
    } else {
      printer->write("\r\n");
    }
  }

  // A counter of 1 means no line since the last feed, so no blank page is added.
  if (!printer->error() && lines_per_page != 0 && line_counter != 1) printer->write("\f");
  // The device's verdict is only known once the last bytes have gone out (and, for the print
  // queue, once lp has ended), so the message waits for the close.
  printer->close();
  show_message(printer->error() ? "Geraetefehler beim Drucken." : "Drucken beendet.");
}

}  // namespace talveros
