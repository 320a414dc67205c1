// The byte level of the link to the FENK: choosing COM1/COM2, line format and speed, DTR/RTS and
// CTS, sending one byte under CTS with a time limit or a key check, and the receive ring rx_ring
// with its stop/resume rule. Every operation leaves its verdict in line_state; none returns an
// error code.
//
// Calling order: uart_select_port, uart_init, then either uart_quiet, sending, uart_drain (sending)
// or rx_install, reading, rx_remove (receiving). The port stays open between exchanges; it is
// reopened when com_port changes or after the device failed.
//
// The receiver: while installed, bytes arriving from the port are stored into rx_ring by
// rx_store (the handler: bit 7 cleared, dropped when full, DTR/RTS dropped below 32 free slots).
// The readers fill the ring from the port whenever they find it empty, so no thread runs beside
// the program; a reader waits in poll() and wakes on data.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "app/param_block.h"
#include "platform/compiler.h"
#include "serial/serial_port.h"

namespace talveros {

inline constexpr int RX_RING_SIZE = 1024;
// Below this many free slots the handler drops DTR/RTS (so the 993rd unread byte stops the FENK).
inline constexpr int RX_STOP_FREE = 32;
// The readers raise DTR/RTS again once (read - write) mod 1024 exceeds this (123 or fewer unread).
inline constexpr int RX_RESUME_GAP = 900;

// Time limits of the link. The FENK raises CTS for every byte within about a second and sends
// every reply character within about two; only a function run may take longer.
inline constexpr Millis CTS_WAIT_LIMIT{1000};
inline constexpr Millis REPLY_WAIT_LIMIT{2000};
inline constexpr Millis CTS_POLL_INTERVAL{1};
// The waits without a stated limit (function run, transfer from the FENK) still end: a FENK that
// has said nothing for half an hour is taken as gone.
inline constexpr Millis UNTIMED_WAIT_LIMIT{30 * 60 * 1000};

struct RxRing {
  uint8_t slots[RX_RING_SIZE];  // received bytes; also the staging area of outgoing text
  uint16_t write_pos;           // slot last written by the handler
  uint16_t read_pos;            // slot last taken by a reader
  int16_t rx_stopped;           // -1 while the handler holds DTR/RTS down
};
extern RxRing rx_ring;
extern uint16_t hex_checksum;

void uart_select_port(const ParamBlock& p);
void uart_init(const ParamBlock& p);
void uart_quiet();
void uart_drain();
void rx_install(const ParamBlock& p);
void rx_remove(const ParamBlock& p);
void rx_resume();

void send_byte_keyed(uint8_t byte);
void send_byte_timed(uint8_t byte);
// Send the first n bytes of the staging area (rx_ring.slots).
void send_staged_keyed(int n);
void send_staged(int n);
void send_staged_all(int n);
// Formats text into the staging area; returns the number of bytes (at most 1023).
int stage_text(const char* format, ...) TALVEROS_PRINTF_FORMAT(1, 2);

uint8_t read_byte_marked();
uint8_t read_byte_timed();
uint8_t read_byte_wait();
int16_t read_hex_byte();

// The handler's step for one received byte.
void rx_store(uint8_t byte);
// Takes in what has arrived without waiting; returns the number of unread bytes in the ring.
int rx_unread();
bool rx_installed();

// The port the link uses (nullptr while none is open) and where ports come from.
SerialPort* serial_port();
// nullptr restores the operating system's ports (COM1 / COM2 entries, /dev/ttyS0 / ttyS1).
void set_serial_opener(SerialOpener* opener);
// Closes the open port (at exit, or when a test swaps the device).
void serial_close();
// Why the last LINE_BREAK came from the port itself (cannot open, device gone); cleared by the
// call, so it is shown once. Empty for a plain time-out.
std::string take_line_break_detail();

// Key checks of the keyed waits: pending keys are looked at, never consumed.
using KeyPendingProbe = bool (*)();
// nullptr restores the console's check.
void set_key_probe(KeyPendingProbe probe);
bool serial_key_pending();
// The terminal's descriptor to poll beside the port, -1 when there is none.
int serial_key_fd();

}  // namespace talveros
