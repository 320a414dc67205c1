#include "print/chip_list_printout.h"

#include <memory>
#include <string>

#include "model/app_state.h"
#include "print/chip_list_forwarder.h"
#include "print/printout_printer.h"
#include "protocol/commands.h"
#include "screen/console_key_watch.h"
#include "screen/screen.h"
#include "serial/command_exchange.h"
#include "serial/uart.h"

namespace talveros {
namespace {

bool exchange(ParamBlock& p, const char* command) {
  set_field_text(p.command_line, command);
  exchange_short(p);
  return line_state != LINE_BREAK;
}

bool start_list_output(ParamBlock& p, const char* list_command) {
  if (!exchange(p, list_command) || !exchange(p, CMD_ROUTE_LIST_TO_PRINTER) || !exchange(p, CMD_OUTPUT)) {
    return false;
  }
  set_field_text(p.command_line, CMD_EXECUTE);
  send_command(p);
  return line_state != LINE_BREAK;
}

// The printout's keys: ESC gives the list up, as a time-out would; any other key, seen at a line
// start or taken while the link waited for the FENK, stops the printing.
class PrintoutKeys final : public KeyWatch {
 public:
  explicit PrintoutKeys(KeyWatch& keys) : keys_(keys) {}
  bool key_pending() override { return keys_.key_pending(); }
  KeyCode take_key() override {
    KeyCode key = keys_.take_key();
    if (key != 0 && key != KEY_ESC) pressed = true;
    return key;
  }
  WakeSource* wake() override { return keys_.wake(); }
  bool pressed = false;

 private:
  KeyWatch& keys_;
};

}  // namespace

void print_chip_list(ParamBlock& p, PrinterStream& printer, KeyWatch& keys) {
  uart_select_port(p);
  rx_install(p);
  line_state = LINE_OK;
  ChipListForwarder forwarder(printer, p.lines_per_page);
  // Keys are looked for at the start of every line, not for every character.
  bool at_line_start = true;
  bool key = false;
  PrintoutKeys printout_keys(keys);
  SerialLink& link = serial_link();
  while (line_state == LINE_OK) {
    uint8_t c = 0;
    LinkRead r = link.read(c, {REPLY_WAIT_LIMIT, KeyRule::ESC_GIVES_UP, &printout_keys});
    if (r != LinkRead::BYTE) {
      if (r == LinkRead::TIMED_OUT) rx_resume();
      line_state = LINE_BREAK;
      break;
    }
    if (at_line_start && !key) key = printout_keys.pressed || keys.key_pending();
    at_line_start = c == '\n';
    if (forwarder.take(c, key)) {
      line_state = LINE_END;
      rx_take_end_line();  // the rest of the mark's line is not printed
    }
  }
  forwarder.finish();
  printer.close();
  if (printer.error()) {
    show_message("Geraetefehler beim Drucken.");
  } else if (line_state == LINE_END) {
    show_message("Drucken beendet!");
  }
  rx_remove(p);
}

bool print_device_chip_list(ParamBlock& p, ChipList list) {
  show_message("Bitte warten ..." + std::string(30, ' '));
  std::unique_ptr<PrinterStream> printer = open_printout_printer(p);
  if (!printer) return true;
  if (!start_list_output(p, list == ChipList::FULL ? CMD_LIST_SELECT : CMD_USER_LIST)) return false;
  print_chip_list(p, *printer, console_key_watch());
  if (line_state == LINE_BREAK) return false;
  if (list == ChipList::USER && !exchange(p, CMD_LIST_SELECT)) return false;
  return true;
}

}  // namespace talveros
