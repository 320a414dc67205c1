// The byte level of the link to the FENK as the command exchange, the list readers, the
// transfers and the printout use it: choosing COM1/COM2, line format and speed, DTR/RTS and CTS,
// sending one byte under CTS with a time limit or a key check, and the receive ring rx_ring with
// its stop/resume rule (all held by the one SerialLink, serial_link.h). Every operation leaves
// its verdict in line_state; none returns an error code.
//
// Calling order: uart_select_port, uart_init, then either uart_quiet, sending, uart_drain (sending)
// or rx_install, reading, rx_remove (receiving). The port stays open between exchanges; it is
// reopened when com_port changes or after the device failed.
//
// The timed and untimed readers give up on ESC from the standing key watch, as on a time-out.
//
// The end of each receive (rx_remove), and a send that failed (uart_drain), ends an exchange: its
// verdict goes into the link's trace, and the trace is written.
#pragma once

#include <cstdint>
#include <string>

#include "io/compiler.h"
#include "model/param_block.h"
#include "serial/serial_link.h"

namespace talveros {

// The link's ring, by the name the rest of the program knows it.
extern RxRing& rx_ring;

void uart_select_port(const ParamBlock& p);
void uart_init(const ParamBlock& p);
void uart_quiet();
void uart_drain();
void rx_install(const ParamBlock& p);
void rx_remove(const ParamBlock& p);
void rx_resume();

// Send the first n bytes of the staging area (rx_ring.slots), each under CTS within its limit.
// send_staged stops at the first byte that finds line_state set; send_staged_all sends the rest
// without waiting for CTS. The keyed send waits for CTS without a limit and watches keys (any key
// ends the wait; it stays for the next read_key); nullptr: the standing key watch.
void send_staged_keyed(int n, KeyWatch* keys = nullptr);
void send_staged(int n);
void send_staged_all(int n);
// Formats text into the staging area; returns the number of bytes (at most 1023).
int stage_text(const char* format, ...) TALVEROS_PRINTF_FORMAT(1, 2);

// After a list's end mark '*': takes the rest of its line (a CR, a LF) as it comes, up to the LF,
// while each next character comes within a few character times. FENKs end that line with LF, CR
// LF or nothing, and what is left of it would otherwise lead the next reply. line_state is kept.
void rx_take_end_line();

uint8_t read_byte_marked();
uint8_t read_byte_timed();
uint8_t read_byte_wait();

// Takes in what has arrived without waiting; returns the number of unread bytes in the ring.
int rx_unread();

// The trace's words for a line_state.
std::string line_verdict(int16_t state);
// Records the verdict of the exchange that ends here and writes the trace (when there is one);
// fault_verdict, where given, stands for LINE_FAULT.
void end_exchange(const char* fault_verdict = nullptr);
// While one lives, the end of a receive leaves the verdict to its caller: an exchange whose
// outcome the reply's content decides, which then calls end_exchange itself.
struct ExchangeEndHeld {
  ExchangeEndHeld();
  ~ExchangeEndHeld();
  ExchangeEndHeld(const ExchangeEndHeld&) = delete;
  ExchangeEndHeld& operator=(const ExchangeEndHeld&) = delete;
};

// Why the last LINE_BREAK came from the port itself (cannot open, device gone); cleared by the
// call, so it is shown once. Empty for a plain time-out.
std::string take_line_break_detail();

}  // namespace talveros
