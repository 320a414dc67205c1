#include "serial/command_exchange.h"

#include "model/app_state.h"
#include "serial/uart.h"

namespace talveros {
namespace {

// The window as stored in the record, cut to the response area: a settings file can hold any
// values there, and nothing may be written outside the 70 slots.
void window(const ParamBlock& p, int& from, int& to) {
  from = p.response_from;
  to = p.response_to;
  if (from < 0) from = 0;
  if (to > RESPONSE_SIZE - 1) to = RESPONSE_SIZE - 1;
}

void set_short_window(ParamBlock& p) {
  p.response_to = 2;
  p.response_from = 0;
  p.response[2] = 0;
}

}  // namespace

void send_command(ParamBlock& p) {
  uart_select_port(p);
  uart_init(p);
  uart_quiet();
  line_state = LINE_OK;
  std::string text(field_text(p.command_line));
  int n = stage_text("%s\r", text.c_str());
  send_staged(n);
  uart_drain();
}

void receive_reply(ParamBlock& p) {
  uart_init(p);
  rx_install(p);
  line_state = LINE_OK;
  int from, to;
  window(p, from, to);
  for (int i = from; i <= to && line_state == LINE_OK; ++i) {
    uint8_t c = read_byte_timed();
    p.response[i] = static_cast<char>(c == 'd' ? MICRO_SIGN : c);
  }
  rx_remove(p);
}

void receive_reply_wait(ParamBlock& p) {
  uart_init(p);
  rx_install(p);
  int from, to;
  window(p, from, to);
  for (int i = from; i <= to; ++i) {
    p.response[i] = static_cast<char>(read_byte_wait());
    // A FENK that is gone or silent for the whole wait ends it.
    if (line_state == LINE_BREAK) break;
  }
  rx_remove(p);
}

void receive_until_mark(ParamBlock& p) {
  line_state = LINE_OK;
  uart_init(p);
  rx_install(p);
  // Characters past the response area are read and dropped, so that the exchange still ends
  // at the mark and the next one starts clean. A FENK that keeps sending without ever giving
  // the mark is not answering this command: after a ring's worth it counts as a broken line
  // rather than holding the program for as long as it talks.
  for (int i = 0;; ++i) {
    if (i == UNTIL_MARK_LIMIT) {
      line_state = LINE_BREAK;
      break;
    }
    uint8_t c = read_byte_timed();
    if (i < RESPONSE_SIZE) p.response[i] = static_cast<char>(c);
    if (line_state != LINE_OK || c == '!' || c == '*') break;
  }
  rx_remove(p);
}

void exchange_command(ParamBlock& p) {
  send_command(p);
  if (line_state == LINE_OK) receive_reply(p);
}

void exchange_command_wait(ParamBlock& p) {
  send_command(p);
  if (line_state == LINE_OK) receive_reply_wait(p);
}

void exchange_short(ParamBlock& p) {
  set_short_window(p);
  exchange_command(p);
}

void exchange_short_wait(ParamBlock& p) {
  set_short_window(p);
  exchange_command_wait(p);
}

void send_param_line(ParamBlock& p) {
  line_state = LINE_OK;
  uart_init(p);
  uart_quiet();
  int from = p.param_from, to = p.param_to;
  if (from < 0) from = 0;
  if (to > PARAM_LINE_SIZE - 1) to = PARAM_LINE_SIZE - 1;
  // Staged as one piece: send_staged still stops before the first byte that finds line_state set.
  int n = 0;
  for (int i = from; i <= to; ++i) rx_ring.slots[n++] = static_cast<uint8_t>(p.param_line[i]);
  send_staged(n);
  uart_drain();
  if (line_state != LINE_OK) return;
  set_short_window(p);
  {
    ExchangeEndHeld held;  // the status character decides the verdict
    receive_reply(p);
  }
  if (line_state == LINE_OK && p.response[2] == '!') line_state = LINE_FAULT;
  end_exchange("Adresse abgelehnt '!'");
}

}  // namespace talveros
